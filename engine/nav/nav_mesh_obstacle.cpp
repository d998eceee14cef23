/*
 * Keeps one obstacle's cut in the navigation mesh in step with its object. Enabling only registers
 * it; the navigation system then calls sync once a frame while there is a mesh. sync compares the
 * shape wanted now with cut_, the one last asked for, and leaves, removes or replaces the cut.
 * requested_, not id_, guards the asking, so a cut the mesh refused is not tried again until it
 * goes stale.
 */
#include "engine/nav/nav_mesh_obstacle.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/navigation_system.h"

namespace hp {

namespace {
constexpr float kTurnThreshold = 1.0f;  // degrees a box turns before it is carved anew
}

void NavMeshObstacle::onEnable() { engine().system<NavigationSystem>().add(*this); }
void NavMeshObstacle::onDisable() { engine().system<NavigationSystem>().remove(*this); }

NavMeshObstacle::Cut NavMeshObstacle::wanted() const {
  const Vec3 f = transform().forward();
  // Yaw comes from the forward axis laid flat: forward (1, 0, 0) gives atan2(1, 0), 90 degrees.
  return {shape, transform().position(), std::atan2(f.x, f.z) * kRad2Deg, radius, height, size};
}

bool NavMeshObstacle::valid() const {
  const Vec3 p = transform().position();
  if (!std::isfinite(p.x + p.y + p.z)) return false;
  if (shape == Shape::Cylinder) return radius > 0 && height > 0 && std::isfinite(radius) && std::isfinite(height);
  return size.x > 0 && size.y > 0 && size.z > 0 && std::isfinite(size.x + size.y + size.z);
}

bool NavMeshObstacle::stale(const Cut& now) const {
  const Cut& was = cut_;
  if (now.shape != was.shape || now.radius != was.radius || now.height != was.height || now.size != was.size)
    return true;
  const float threshold = moveThreshold > 0 ? moveThreshold : 0;
  // Measured from the last carved place, so slow movement adds up: at threshold 0.1, steps of 0.04
  // re-carve on the third.
  if (distance(now.center, was.center) > threshold) return true;
  return now.shape == Shape::Box && std::fabs(deltaAngle(was.yaw, now.yaw)) > kTurnThreshold;
}

void NavMeshObstacle::sync(NavMesh& mesh) {
  const bool valid = this->valid();
  if (carving && !valid && !warnedInvalid_)
    log::warning("NavMeshObstacle on '" + gameObject().name() + "' does not carve: its " +
                 (shape == Shape::Cylinder ? "radius and height" : "size") +
                 " must be above 0 and its position finite");
  warnedInvalid_ = carving && !valid;
  const bool want = carving && valid;
  const Cut now = wanted();
  // uncarve clears requested_, which lets a stale cut fall through the next check and be carved
  // anew in the same call.
  if (requested_ && (!want || stale(now))) uncarve(&mesh);
  if (!want || requested_) return;
  cut_ = now;
  requested_ = true;
  id_ = now.shape == Shape::Cylinder ? mesh.addCylinder(now.center, now.radius, now.height)
                                     : mesh.addBox(now.center, now.size * 0.5f, now.yaw);
}

void NavMeshObstacle::uncarve(NavMesh* mesh) {
  if (mesh) mesh->removeObstacle(id_);
  id_ = 0;
  requested_ = false;
}

}  // namespace hp
