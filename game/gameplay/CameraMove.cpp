/*
 * Measures the room up to a wall for the animator, whenever it is called.
 */
#include "game/gameplay/CameraMove.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace {
// Every layer but the one that ray casts ignore by convention.
constexpr int kIgnoreRaycastLayer = 2;
constexpr std::uint32_t kDefaultLayers = hp::kAllLayers & ~hp::layerBit(kIgnoreRaycastLayer);
}  // namespace

void CameraMove::MY_CheckDistance() {
  hp::Vec3 from = nearPoint->transform().position();
  hp::Vec3 to = farPoint->transform().position();
  auto hit = engine().system<hp::PhysicsWorld>().raycast(from, to - from, kRayLength, kDefaultLayers);
  // A wall 1.2 away gives 0.7, one nearer than 0.5 a negative value, and no hit gives 1.6.
  anim->setFloat("Distance", hit ? hp::distance(from, hit->point) - kWallMargin : kFreeDistance);
}
