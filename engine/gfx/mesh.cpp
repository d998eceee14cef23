/*
 * Appends geometry while keeping positions, normals and colours equally long, one entry per
 * vertex. Each quad gets four vertices of its own, so neighbouring faces of a box keep separate
 * normals and hard edges.
 */
#include "engine/gfx/mesh.h"

namespace hp {

void Mesh::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
  // Taken from the first three corners, which must not lie on one line; d is expected in their
  // plane.
  Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  auto base = unsigned(positions.size());
  for (Vec3 p : {a, b, c, d}) {
    positions.push_back(p);
    normals.push_back(n);
    colors.push_back(color);
  }
  // Splits the quad along a-c: with base 4 the indices are 4, 5, 6 and 4, 6, 7.
  for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void Mesh::addBox(Vec3 c, Vec3 size, Color color) {
  Vec3 h = size * 0.5f;
  auto p = [&](float x, float y, float z) { return c + Vec3{x * h.x, y * h.y, z * h.z}; };
  addQuad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), color);      // top
  addQuad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), color);  // bottom
  addQuad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), color);      // +z
  addQuad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), color);  // -z
  addQuad(p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), color);      // +x
  addQuad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), color);  // -x
}

void Mesh::append(const Mesh& o) {
  // Read before the inserts: onto a mesh of 8 vertices, the other's index 2 becomes 10.
  auto base = unsigned(positions.size());
  positions.insert(positions.end(), o.positions.begin(), o.positions.end());
  normals.insert(normals.end(), o.normals.begin(), o.normals.end());
  colors.insert(colors.end(), o.colors.begin(), o.colors.end());
  for (unsigned i : o.indices) indices.push_back(base + i);
}

}  // namespace hp
