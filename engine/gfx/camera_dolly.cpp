/*
 * On each late update, measures the line between the two points anew, eases a distance along it
 * and places the object there, so moving end points carry the camera with them.
 */
#include "engine/gfx/camera_dolly.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace hp {

void CameraDolly::lateUpdate() {
  if (!animator || !nearPoint || !farPoint) return;
  Vec3 from = nearPoint->transform().position(), to = farPoint->transform().position();
  float length = hp::distance(from, to);
  if (length <= 0) return;
  // The inner min keeps the clamp's bounds in order when the line is shorter than minDistance.
  float target = std::clamp(animator->getFloat(parameter), std::min(minDistance, length), length);
  float dt = time().deltaTime;
  // The exponential makes the easing independent of frame rate: with smoothTime 0.2, a total of
  // 0.2 seconds covers 1 - 1/e, about 63%, of the gap, however many frames it takes.
  distance_ = distance_ < 0 ? target : distance_ + (target - distance_) * (1 - std::exp(-dt / std::max(smoothTime, 1e-3f)));
  Vec3 at = from + (to - from) / length * distance_;
  at.y = std::max(at.y, from.y + minRise);
  transform().setPosition(at);
}

}  // namespace hp
