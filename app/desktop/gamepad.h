#pragma once
// Game controllers through SDL's game controller API, read as the keys the game already knows:
// the left stick and the d-pad turn (Left/Right), A steps (Space), Start and B open pause or go back
// (Escape).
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
  void stick(Sint16 value, Input& input);

  std::map<SDL_JoystickID, SDL_GameController*> open_;
  int stickSide_ = 0;  // -1 held left, 1 held right
};

}  // namespace hp::app
