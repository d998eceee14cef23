#pragma once
// SDL's mouse wheel event as the game takes it (engine/core/input.h): notches up, away from the
// player, are positive whatever the desktop's "natural scrolling" setting, and come in fractions
// where a touchpad gives them. A turn only sideways is none: no list of the game scrolls sideways.
#include <SDL.h>

#include <optional>

#include "engine/core/input.h"

namespace hp::app {

// `at` is where the event says the pointer was, in the game view's pixels.
std::optional<WheelEvent> wheelTurn(const SDL_MouseWheelEvent& e, Vec2 at);

}  // namespace hp::app
