/*
 * Gathers the navigation mesh's ground polygons and the outlines of active colliders as pairs of
 * line vertices, then draws them in one call. A draw empties lines_, lets the two gatherers append
 * to it through line(), and uploads the list afresh, so nothing carries over between frames.
 * Points are put in world space on the CPU, which is why the shader needs just the view-projection
 * matrix. A GL context must be current for construction, drawing and destruction.
 */
#include "engine/render/debug_shapes.h"

#include <DetourNavMesh.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/collider.h"

namespace hp::render {
namespace {

constexpr glm::vec4 kNavColor{0.1f, 0.85f, 0.95f, 1};
constexpr glm::vec4 kSolidColor{1, 1, 1, 1};
constexpr glm::vec4 kTriggerColor{1, 0.6f, 0.1f, 1};
constexpr float kNavLift = 0.04f;  // above the floor it lies on, so it is not hidden by it

const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

Vec3 point(const glm::mat4& m, Vec3 local) { return Vec3(m * glm::vec4(local, 1)); }

}  // namespace

DebugShapes::DebugShapes() : program_(kLineVs, kLineFs) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  // The colour starts right after the position, at the size of a Vec3, so Vertex must keep p first
  // and c directly behind it.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(Vec3)));
  glBindVertexArray(0);
}

DebugShapes::~DebugShapes() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void DebugShapes::draw(Engine& engine, const View& view) {
  lines_.clear();
  navMesh(engine);
  colliders(engine);
  if (lines_.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines_.size() * sizeof(Vertex)), lines_.data(), GL_STREAM_DRAW);
  program_.use();
  program_.set("uViewProj", view.viewProj);
  glDisable(GL_DEPTH_TEST);  // outlines inside walls matter most
  glDrawArrays(GL_LINES, 0, GLsizei(lines_.size()));
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void DebugShapes::navMesh(Engine& engine) {
  auto* nav = engine.findSystem<NavigationSystem>();
  NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!mesh) return;
  const dtNavMesh& dt = mesh->detour();
  for (int i = 0; i < dt.getMaxTiles(); ++i) {
    const dtMeshTile* tile = dt.getTile(i);
    // Tile slots run up to the mesh's maximum, and an unused slot has no header.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int v = 0; v < poly.vertCount; ++v) {
        const float* a = &tile->verts[poly.verts[v] * 3];
        // The modulo closes the outline: with 4 vertices, the last edge runs from 3 back to 0.
        const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
        line({a[0], a[1] + kNavLift, a[2]}, {b[0], b[1] + kNavLift, b[2]}, kNavColor);
      }
    }
  }
}

// Axis 0, 1 or 2 picks the local axis the circle is perpendicular to. Points go through m one by
// one, so a non-uniform scale can show as an ellipse.
void DebugShapes::circle(const glm::mat4& m, Vec3 c, float r, int axis, glm::vec4 col) {
  constexpr int kSegments = 24;
  auto at = [&](int i) {
    float a = 6.2831853f * float(i) / kSegments, s = std::sin(a) * r, k = std::cos(a) * r;
    Vec3 o = axis == 0 ? Vec3{0, s, k} : axis == 1 ? Vec3{s, 0, k} : Vec3{s, k, 0};
    return point(m, c + o);
  };
  for (int i = 0; i < kSegments; ++i) line(at(i), at(i + 1), col);
}

void DebugShapes::colliders(Engine& engine) {
  // A lambda cannot call itself by name while its type is being deduced, so it receives itself as
  // self. An inactive object ends the walk for its whole subtree.
  auto visit = [&](auto& self, const GameObject& g) -> void {
    if (!g.activeInHierarchy()) return;
    glm::mat4 m = g.transform().localToWorld();
    for (Collider* c : g.getComponents<Collider>()) {
      if (!c->isActiveAndEnabled()) continue;
      glm::vec4 col = c->isTrigger() ? kTriggerColor : kSolidColor;
      Vec3 o = c->center();
      if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        Vec3 h = box->size() * 0.5f;
        for (int e = 0; e < 12; ++e) {  // each edge: one axis varies, the other two sit at a corner
          // For e = 7, axis is 1 and k is 3, so the edge runs along y at +h.z and +h.x.
          int axis = e / 4, k = e % 4;
          Vec3 a = -h, b;
          a[(axis + 1) % 3] = k & 1 ? h[(axis + 1) % 3] : -h[(axis + 1) % 3];
          a[(axis + 2) % 3] = k & 2 ? h[(axis + 2) % 3] : -h[(axis + 2) % 3];
          b = a;
          b[axis] = h[axis];
          line(point(m, o + a), point(m, o + b), col);
        }
      } else if (auto* s = dynamic_cast<SphereCollider*>(c)) {
        for (int axis = 0; axis < 3; ++axis) circle(m, o, s->radius(), axis, col);
      } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        // Half the straight part: height 2 and radius 0.5 give 0.5, so the rings sit at y -0.5 and
        // 0.5 around the centre. A capsule shorter than its diameter clamps to 0 and both rings
        // coincide. The round ends are not drawn.
        float r = cap->radius(), half = std::max(0.0f, cap->height() * 0.5f - r);
        for (float y : {-half, half}) circle(m, o + Vec3{0, y, 0}, r, 1, col);
        for (Vec3 side : {Vec3{r, 0, 0}, Vec3{-r, 0, 0}, Vec3{0, 0, r}, Vec3{0, 0, -r}})
          line(point(m, o + side - Vec3{0, half, 0}), point(m, o + side + Vec3{0, half, 0}), col);
      } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        // Stops before an incomplete last triangle; an edge shared by two triangles is drawn
        // twice.
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
          for (int k = 0; k < 3; ++k) line(point(m, v[idx[t + k]]), point(m, v[idx[t + (k + 1) % 3]]), col);
      }
    }
    for (const Transform* child : g.transform().children()) self(self, child->gameObject());
  };
  for (GameObject* root : engine.roots()) visit(visit, *root);
}

}  // namespace hp::render
