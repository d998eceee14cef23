/*
 * Turns an SDL wheel event into signed notches, undoing a flipped direction and dropping zero
 * vertical movement.
 */
#include "app/desktop/wheel_turn.h"

namespace hp::app {

std::optional<WheelEvent> wheelTurn(const SDL_MouseWheelEvent& e, Vec2 at) {
  float notches = e.preciseY * (e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
  if (notches == 0) return std::nullopt;
  return WheelEvent{at, notches};
}

}  // namespace hp::app
