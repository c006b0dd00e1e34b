#pragma once
#include <string>

namespace kage {

// A linked GL shader program built from assets/shaders/<name>.vert and .frag.
// The sources carry no #version line: one is put in front for desktop GL 3.3
// or GLES 3.0, so the same files serve both.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // False (and the reason in error) when a file is missing or does not compile or link.
  bool Load(const std::string& name, std::string& error);
  // The vertex shader of one name with the fragment shader of another.
  bool Load(const std::string& vertexName, const std::string& fragmentName, std::string& error);
  bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
  void Release();

  void Use() const;
  int Uniform(const char* name) const;
  unsigned id() const { return program_; }

 private:
  unsigned program_ = 0;
};

}  // namespace kage
