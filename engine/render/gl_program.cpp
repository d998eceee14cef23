/*
 * Compiles and links shader programs, caches their uniform locations, and owns the GL buffers of
 * indexed triangle meshes. A shader that fails to compile or link ends the process, so a
 * constructed GlProgram is a linked one. Programs are built inside a CompileScope, which enters
 * the registered CompileContext, if there is one, and leaves it afterwards.
 */
#include "engine/render/gl_program.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>

namespace hp::render {
namespace {

[[noreturn]] void fatal(const char* what, const std::string& info) {
  std::fprintf(stderr, "fatal: shader %s failed: %s\n", what, info.c_str());
  std::abort();
}

GLuint compile(GLenum stage, const char* source) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    fatal("compile", info);
  }
  return s;
}

CompileContext* gCompileContext = nullptr;

}  // namespace

// The pointer is kept, not owned: the context must outlive its use here, and null turns later
// scopes into no-ops.
void compileProgramsIn(CompileContext* context) { gCompileContext = context; }

// The pointer is copied so that leave() reaches the context that was entered, even if another is
// registered meanwhile.
CompileScope::CompileScope() : context_(gCompileContext) {
  if (context_) context_->enter();
}

CompileScope::~CompileScope() {
  if (context_) context_->leave();
}

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource) {
  CompileScope scope;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // An attached shader is just marked for deletion here; GL frees it when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetProgramInfoLog(id_, sizeof info, nullptr, info);
    fatal("link", info);
  }
}

GlProgram::~GlProgram() { glDeleteProgram(id_); }

// The driver is asked for a name once. A name the program lacks is cached as -1, which glUniform
// calls ignore.
GLint GlProgram::uniform(const char* name) const {
  for (const auto& [known, location] : locations_)
    if (known == name) return location;
  return locations_.emplace_back(name, glGetUniformLocation(id_, name)).second;
}

// glUniform calls act on the program in use, so use() has to come before set().
void GlProgram::set(const char* name, const glm::mat3& m) const {
  glUniformMatrix3fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::set(const char* name, const glm::mat4& m) const {
  glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

GpuMesh::GpuMesh(const float* vertices, std::size_t floatCount, const unsigned* indices, std::size_t indexCount)
    : count_(GLsizei(indexCount)) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floatCount * sizeof(float)), vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(unsigned)), indices, GL_STATIC_DRAW);
  // Attributes of 3, 3 and 4 floats start at bytes 0, 12 and 24, so kFloatsPerVertex must be 10.
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[] = {3, 3, 4};
  std::size_t offset = 0;
  for (GLuint i = 0; i < 3; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    offset += std::size_t(sizes[i]);
  }
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  if (!vao_) return;
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
}

// Swapping leaves the old GL objects in o, whose destructor deletes them.
GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
  std::swap(vao_, o.vao_);
  std::swap(vbo_, o.vbo_);
  std::swap(ibo_, o.ibo_);
  std::swap(count_, o.count_);
  return *this;
}

void GpuMesh::draw() const {
  if (!count_) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace hp::render
