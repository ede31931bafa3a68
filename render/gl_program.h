#pragma once
// A compiled and linked OpenGL shader program. Compile errors are programming errors of
// the backend's own sources: they abort with the driver's message.

#include <string>

namespace fps::render {

class GlProgram {
 public:
  GlProgram(const char* vertex_source, const char* fragment_source);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  unsigned id() const { return id_; }
  void use() const;
  int uniform(const char* name) const;

 private:
  unsigned id_ = 0;
};

}  // namespace fps::render
