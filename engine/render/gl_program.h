#pragma once
// A linked GLSL program and the GL objects the renderer owns, each freed by its destructor.
#include "engine/render/gl.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace hp::render {

// A GL context programs can be compiled and linked in, one that shares its objects with the context
// that draws. Mesa builds its library of GLSL built-in functions (some 7 MB) in each context that
// compiles a shader and frees it only with that context: compiled in one that then goes, the programs
// stay and the library goes with it.
class CompileContext {
 public:
  virtual void enter() = 0;  // current until leave()
  virtual void leave() = 0;  // the drawing context current again, with what was made visible to it
 protected:
  ~CompileContext() = default;
};

// The context programs are compiled in from now on; null (the default) for the current one.
void compileProgramsIn(CompileContext* context);

// For its life, the compile context (if one is set) is current: what compiles programs runs in one.
class CompileScope {
 public:
  CompileScope();
  ~CompileScope();
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;

 private:
  CompileContext* context_;
};

class GlProgram {
 public:
  // Compiles and links; a compile or link error is fatal (the shaders are part of the binary).
  GlProgram(const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void use() const { glUseProgram(id_); }
  // The GL looks a name up by parsing and hashing it; a frame sets a few names hundreds of times.
  GLint uniform(const char* name) const;
  void set(const char* name, float v) const { glUniform1f(uniform(name), v); }
  void set(const char* name, int v) const { glUniform1i(uniform(name), v); }
  void set(const char* name, Vec2 v) const { glUniform2f(uniform(name), v.x, v.y); }
  void set(const char* name, Vec3 v) const { glUniform3f(uniform(name), v.x, v.y, v.z); }
  void set(const char* name, const glm::vec4& v) const { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const glm::mat3& m) const;
  void set(const char* name, const glm::mat4& m) const;

 private:
  GLuint id_ = 0;
  mutable std::vector<std::pair<std::string, GLint>> locations_;
};

// A vertex array with its buffers: positions, normals and colours interleaved, 32-bit indices.
class GpuMesh {
 public:
  GpuMesh() = default;
  GpuMesh(const float* vertices, std::size_t floatCount, const unsigned* indices, std::size_t indexCount);
  ~GpuMesh();
  GpuMesh(GpuMesh&& o) noexcept { *this = std::move(o); }
  GpuMesh& operator=(GpuMesh&& o) noexcept;

  void draw() const;
  bool empty() const { return count_ == 0; }

  static constexpr int kFloatsPerVertex = 10;  // position 3, normal 3, colour 4

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace hp::render
