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
  // build() in two halves: start() hands the driver the work, finish() waits for it and says
  // whether it worked. Several programs started before the first finish() are compiled together
  // instead of one wait each (a browser's driver answers every question in a round trip).
  void start(const char* vertexBody, const char* fragmentBody);
  bool finish(std::string& error);
  void use() const { glUseProgram(id_); }
  // The location of a uniform, cached; -1 when the program has none of that name.
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  GLuint vertex_ = 0;  // between start() and finish()
  GLuint fragment_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace sb::gl
