#pragma once
// A compiled and linked OpenGL shader program. Shader sources are bodies without a
// #version line, written in what GLSL ES 3.00 and GLSL 3.30 share (no implicit int to
// float conversions, explicit attribute locations); the program puts the header of the
// current context's dialect before them, so one source serves the phone's ES 3.0 context
// and a desktop's 3.3 core one. Compile errors are programming errors of the backend's own
// sources: they abort with the driver's message.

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
