/*
 * Reads a vertex and a fragment shader from the assets' shaders directory, compiles and links
 * them, and owns the resulting GL program. Load feeds Build, which takes plain source text; both
 * return false with the reason in error when they fail. Building needs a current GL context.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"

namespace kage {
namespace {

// GLSL wants the version directive first, so shader files must not carry their own. GLES fragment
// shaders have no default precision for float or sampler2DShadow, hence the extra lines.
std::string Preamble() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

bool ReadText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  const std::string full = Preamble() + source;
  const char* text = full.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() { Release(); }

void GlProgram::Release() {
  // With no program no GL call is made, so an object that never built one can be destroyed without
  // a context.
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

bool GlProgram::Load(const std::string& name, std::string& error) { return Load(name, name, error); }

bool GlProgram::Load(const std::string& vertexName, const std::string& fragmentName, std::string& error) {
  const auto dir = Assets::Root() / "shaders";
  std::string vs, fs;
  if (!ReadText(dir / (vertexName + ".vert"), vs) || !ReadText(dir / (fragmentName + ".frag"), fs)) {
    error = "cannot read shaders/" + vertexName + ".vert or " + fragmentName + ".frag";
    return false;
  }
  if (!Build(vs, fs, error)) {
    error = "shaders/" + fragmentName + ": " + error;
    return false;
  }
  return true;
}

bool GlProgram::Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
  // The old program goes first, so a failed build leaves none rather than the previous one.
  Release();
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion here and go with the program, so nothing else
  // has to free them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    Release();
    return false;
  }
  return true;
}

void GlProgram::Use() const { glUseProgram(program_); }

// Gives -1 for a name the linked program does not use; glUniform calls ignore that location.
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace kage
