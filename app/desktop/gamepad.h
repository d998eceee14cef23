#pragma once
// Game controllers through SDL's game controller API, read as the keys the game already knows:
// the left stick and the d-pad are the arrows (they turn in a game and move the focus on screens),
// A is Space (it steps in a game and clicks the focused widget on screens), Start and B open pause
// or go back (Escape), the right and left shoulders are Tab and Shift+Tab, and X is Return (it
// presses the HUD button Tab brought the focus to, where A steps).
#include <SDL.h>

#include <map>

#include "engine/core/input.h"

namespace hp::app {

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // True when the event was a controller's.
  bool handle(const SDL_Event& e, Input& input);

 private:
  // One axis of the left stick held past its dead zone is the arrow key that way.
  struct Stick {
    Key negative, positive;
    int side = 0;  // -1 held towards negative, 1 towards positive
  };
  static void move(Stick& axis, Sint16 value, Input& input);

  std::map<SDL_JoystickID, SDL_GameController*> open_;
  Stick stickX_{Key::Left, Key::Right}, stickY_{Key::Up, Key::Down};
};

}  // namespace hp::app
