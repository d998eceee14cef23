/*
 * Checks and stores the settings of the collider components and turns them into Bullet shapes. A
 * size, center, friction or mesh that passes its check is stored and handed on through
 * shapeChanged, which has the PhysicsWorld drop the Bullet side and build it again with makeShape;
 * a bad value is logged and the old one stays. world_ is set only between attach and detach, so
 * changes made while disabled are just stored and take effect on enable.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/checks.h"
#include "engine/physics/physics_world.h"

namespace hp {

namespace {

std::atomic<std::uint64_t> gNextId{1};

// Shapes below this size (after scaling) are kept at it: Bullet cannot handle flat volumes.
constexpr float kSmallest = 1e-4f;
// Bullet's usual collision margin, lowered for volumes too thin to hold it.
constexpr float kMargin = 0.04f;

bool positive(float v) { return std::isfinite(v) && v > 0; }

// Vertices and indices for Bullet's mesh view; a base of the shape so they outlive its use.
struct TriangleData {
  // Declared before array: members are built in this order, and array takes pointers into both
  // vectors.
  std::vector<int> indices;
  std::vector<btScalar> coords;
  btTriangleIndexVertexArray array;
  TriangleData(std::vector<int> i, std::vector<btScalar> c)
      : indices(std::move(i)),
        coords(std::move(c)),
        array(int(indices.size() / 3), indices.data(), 3 * sizeof(int), int(coords.size() / 3), coords.data(),
              3 * sizeof(btScalar)) {}
};

// TriangleData must stay the first base. Bullet's constructor walks the triangles to build its
// tree, so the vectors and the array have to exist by then.
class TriangleMeshShape final : private TriangleData, public btBvhTriangleMeshShape {
 public:
  TriangleMeshShape(std::vector<int> i, std::vector<btScalar> c)
      : TriangleData(std::move(i), std::move(c)), btBvhTriangleMeshShape(&array, true) {}
};

}  // namespace

Collider::Collider() : id_(gNextId++) {}
Collider::~Collider() = default;

void Collider::onEnable() { engine().system<PhysicsWorld>().attach(*this); }

void Collider::onDisable() {
  // Already null when setTrigger has detached the collider and one of the exit handlers disables
  // it.
  if (world_) world_->detach(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->reshape(*this);
}

void Collider::reportError(const std::string& what) const {
  log::error(typeName() + " on '" + gameObject().path() + "': " + what);
}

int Collider::layer() const { return gameObject().layer(); }

void Collider::setTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  if (!world_) return;
  // A contact does not turn from a collision into a trigger touch: end it, and let the next step find it anew.
  PhysicsWorld& world = *world_;
  world.detach(*this);
  // A handler may also have disabled and enabled it again. Then world_ is set once more, and a
  // second attach would link the collider twice.
  if (!world_ && isActiveAndEnabled()) world.attach(*this);  // unless an exit handler switched it off
}

void Collider::setCenter(Vec3 center) {
  if (!finite(center)) return reportError("center must be finite, got " + text(center));
  center_ = center;
  shapeChanged();
}

void Collider::setFriction(float friction) {
  if (!(std::isfinite(friction) && friction >= 0))
    return reportError("friction must be 0 or more, got " + text(friction));
  friction_ = friction;
  // Friction is copied into the Bullet object when that is built, so a new value needs a rebuild
  // too.
  shapeChanged();
}

// ---------------------------------------------------------------- shapes

void BoxCollider::setSize(Vec3 size) {
  if (!(positive(size.x) && positive(size.y) && positive(size.z)))
    return reportError("size must be positive, got " + text(size) + "; kept " + text(size_));
  size_ = size;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 scale) const {
  // abs keeps a mirrored object's extents positive: size (2, 1, 1) at scale (-1, 3, 1) gives half
  // extents (1, 1.5, 0.5).
  const Vec3 half = glm::max(size_ * glm::abs(scale) * 0.5f, Vec3(kSmallest));
  auto box = std::make_unique<btBoxShape>(toBt(half));
  // At most half of the thinnest half extent: 0.02 gives a margin of 0.01, while 0.5 gets the full
  // 0.04.
  box->setMargin(std::min(kMargin, 0.5f * std::min({half.x, half.y, half.z})));
  return box;
}

void SphereCollider::setRadius(float radius) {
  if (!positive(radius)) return reportError("radius must be positive, got " + text(radius) + "; kept " + text(radius_));
  radius_ = radius;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 scale) const {
  const Vec3 s = glm::abs(scale);
  return std::make_unique<btSphereShape>(std::max(radius_ * std::max({s.x, s.y, s.z}), kSmallest));
}

void CapsuleCollider::setRadius(float radius) {
  if (!positive(radius)) return reportError("radius must be positive, got " + text(radius) + "; kept " + text(radius_));
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  if (!(std::isfinite(height) && height >= 0))
    return reportError("height must be 0 or more, got " + text(height) + "; kept " + text(height_));
  height_ = height;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 scale) const {
  const Vec3 s = glm::abs(scale);
  const float r = std::max(radius_ * std::max(s.x, s.z), kSmallest);
  const float h = height_ * s.y;
  // Bullet's capsule height is the cylinder alone, without the caps: radius 0.5 and height 2 leave
  // 1. At scale (1, 1, 3) the radius grows to 1.5 and nothing is left, which makes a sphere.
  return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
}

bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  std::string problem;
  if (indices.empty())
    problem = "has no triangles";
  else if (indices.size() % 3 != 0)
    problem = std::to_string(indices.size()) + " indices do not make whole triangles";
  else if (auto bad =
               std::find_if(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= vertices.size(); });
           bad != indices.end())
    problem = "index " + std::to_string(*bad) + " at position " + std::to_string(bad - indices.begin()) +
              " is past the " + std::to_string(vertices.size()) + " vertices";
  else if (!std::all_of(vertices.begin(), vertices.end(), finite))
    problem = "a vertex is not finite";
  if (!problem.empty()) {
    reportError("the mesh " + problem + "; the previous mesh is kept");
    return false;
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  shapeChanged();
  return true;
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 scale) const {
  if (indices_.empty()) return nullptr;
  std::vector<btScalar> coords;
  coords.reserve(vertices_.size() * 3);
  for (Vec3 v : vertices_) {
    // The sign of the scale is kept here, unlike in the other shapes: a mirrored object needs
    // mirrored vertices.
    v *= scale;
    coords.insert(coords.end(), {v.x, v.y, v.z});
  }
  return std::make_unique<TriangleMeshShape>(std::vector<int>(indices_.begin(), indices_.end()), std::move(coords));
}

}  // namespace hp
