#pragma once
// The developer overlay's view of what the game cannot see: the navigation mesh's polygons and every
// collider's outline (solid volumes white, triggers orange), drawn as lines over the world.
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/gl_program.h"
#include "engine/render/scene_renderer.h"

namespace hp::render {

class DebugShapes {
 public:
  DebugShapes();
  ~DebugShapes();
  DebugShapes(const DebugShapes&) = delete;
  DebugShapes& operator=(const DebugShapes&) = delete;

  void draw(Engine& engine, const View& view);

 private:
  struct Vertex {
    Vec3 p;
    glm::vec4 c;
  };
  void line(Vec3 a, Vec3 b, glm::vec4 c) { lines_.insert(lines_.end(), {{a, c}, {b, c}}); }
  void navMesh(Engine& engine);
  void colliders(Engine& engine);
  void circle(const glm::mat4& m, Vec3 centre, float r, int axis, glm::vec4 c);

  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> lines_;
};

}  // namespace hp::render
