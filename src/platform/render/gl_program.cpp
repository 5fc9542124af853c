/*
 * Turns two shader bodies into a linked GL program, issuing every compile and link call first and
 * reading the results afterwards. The shader handles stay in the object between the two steps, so
 * finish() has to follow start() before the program is used or asked for uniforms.
 */
#include "platform/render/gl_program.h"

#include <vector>

#include "platform/render/gl_shaders.h"

namespace sb::gl {

namespace {

GLuint startCompile(GLenum kind, const char* body) {
  // Kept in a local because `text` points into it until glShaderSource has copied the characters.
  const std::string source = shaderSource(body);
  const char* text = source.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

bool compiled(GLenum kind, GLuint s, std::string& error) {
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // The reported length includes the terminating null and is 0 without a log; one zeroed char then
  // still reads as an empty string.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
  glGetShaderInfoLog(s, len, nullptr, log.data());
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + log.data();
  return false;
}

}  // namespace

Program::~Program() {
  // Non-zero only if start() ran and finish() did not.
  if (vertex_) glDeleteShader(vertex_);
  if (fragment_) glDeleteShader(fragment_);
  if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* vertexBody, const char* fragmentBody, std::string& error) {
  start(vertexBody, fragmentBody);
  return finish(error);
}

void Program::start(const char* vertexBody, const char* fragmentBody) {
  vertex_ = startCompile(GL_VERTEX_SHADER, vertexBody);
  fragment_ = startCompile(GL_FRAGMENT_SHADER, fragmentBody);
  id_ = glCreateProgram();
  glAttachShader(id_, vertex_);
  glAttachShader(id_, fragment_);
  glLinkProgram(id_);
}

bool Program::finish(std::string& error) {
  // A shader's own fault says more than the link's that follows from it.
  const bool ok =
      compiled(GL_VERTEX_SHADER, vertex_, error) && compiled(GL_FRAGMENT_SHADER, fragment_, error);
  // Still attached, the shaders are only marked here and go when the program does.
  glDeleteShader(vertex_);
  glDeleteShader(fragment_);
  vertex_ = fragment_ = 0;
  if (!ok) return false;
  GLint linked = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    return false;
  }
  return true;
}

GLint Program::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A -1 is stored too, so an absent name costs one query.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace sb::gl
