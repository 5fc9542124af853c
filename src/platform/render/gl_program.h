#pragma once
// GlProgram: one linked GLSL program and its uniform locations, looked up once by name.
// Backend-internal (includes GL).

#include <string>
#include <unordered_map>

#include "platform/render/gl_api.h"

namespace sb::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links the two bodies (the prelude is added); false with the GL log in `error`.
  bool build(const char* vertexBody, const char* fragmentBody, std::string& error);
  void use() const { glUseProgram(id_); }
  // The location of a uniform, cached; -1 when the program has none of that name.
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace sb::gl
