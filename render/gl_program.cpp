/*
 * Builds a program from two source bodies by compiling each stage and linking them, and keeps its
 * id until destruction. Construction, use and destruction all call GL, so the context must be
 * current each time. A failed compile or link aborts, so a constructed object holds a linked
 * program.
 */
#include "render/gl_program.h"

#include <cstdio>
#include <cstdlib>

#include <epoxy/gl.h>

namespace fps::render {
namespace {

// ES has no default precision for a fragment shader's floats; highp everywhere (which ES
// 3.0 requires of fragment shaders) keeps the uniforms both stages declare alike.
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
constexpr const char* kCoreHeader = "#version 330 core\n";

GLuint compile(GLenum kind, const char* body) {
  GLuint shader = glCreateShader(kind);
  // The header goes first because GLSL wants #version ahead of other code; the dialect is read
  // from the current context.
  const char* sources[2] = {epoxy_is_desktop_gl() ? kCoreHeader : kEsHeader, body};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char message[2048];
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    std::fprintf(stderr, "fps-game: shader does not compile: %s\n", message);
    std::abort();
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertex_source, const char* fragment_source) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertex_source);
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_source);
  id_ = glCreateProgram();
  glAttachShader(id_, vertex);
  glAttachShader(id_, fragment);
  glLinkProgram(id_);
  // GL only marks an attached shader for deletion, so both live on until the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char message[2048];
    glGetProgramInfoLog(id_, sizeof message, nullptr, message);
    std::fprintf(stderr, "fps-game: shaders do not link: %s\n", message);
    std::abort();
  }
}

GlProgram::~GlProgram() { glDeleteProgram(id_); }

void GlProgram::use() const { glUseProgram(id_); }

// Gives -1 for a name that is no active uniform, including one the linker dropped as unused.
int GlProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace fps::render
