/*
 * Turns SDL controller events into key presses and releases on whichever Input the caller passes.
 * handle() opens and closes controllers as they come and go, translates buttons through keysOf()
 * and passes the left stick's axes to move(). The stick's state is kept between events and shared
 * by all open controllers.
 */
#include "app/desktop/gamepad.h"

#include <string>

#include "engine/core/log.h"

namespace hp::app {
namespace {

constexpr Sint16 kStickDeadZone = 12000;  // of 32767: a resting stick never turns

// The keys a button stands for: pressed in this order, let go in the reverse one.
struct Keys {
  Key first = Key::None, then = Key::None;
};

Keys keysOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return {Key::Space};
    case SDL_CONTROLLER_BUTTON_X: return {Key::Return};
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return {Key::Escape};
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return {Key::Tab};
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return {Key::Shift, Key::Tab};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {Key::Left};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {Key::Right};
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return {Key::Up};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {Key::Down};
    default: return {};
  }
}

}  // namespace

Gamepads::Gamepads() {
  // A failure is only logged; the game goes on without controllers.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warning(std::string("gamepad: unavailable (") + SDL_GetError() + ")");
}

Gamepads::~Gamepads() {
  for (auto& [id, c] : open_) SDL_GameControllerClose(c);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        // Keyed by instance id: an added event carries a device index, but a removed one carries
        // the instance id.
        open_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        log::info(std::string("gamepad: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "connected"));
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = open_.find(e.cdevice.which); it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      for (Key k : {keysOf(e.cbutton.button).first, keysOf(e.cbutton.button).then})
        if (k != Key::None) input.pressKey(k);
      return true;
    case SDL_CONTROLLERBUTTONUP:
      // The left shoulder lets Tab go while Shift is still held, so the pair never ends as a plain
      // Tab.
      for (Key k : {keysOf(e.cbutton.button).then, keysOf(e.cbutton.button).first})
        if (k != Key::None) input.releaseKey(k);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) move(stickX_, e.caxis.value, input);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) move(stickY_, e.caxis.value, input);
      return true;
    default: return false;
  }
}

void Gamepads::move(Stick& axis, Sint16 value, Input& input) {
  // Exactly 12000 either way still counts as centred; 12001 gives 1 and -12001 gives -1.
  int side = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
  if (side == axis.side) return;
  // A stick flicked from left to right within one event releases Left before pressing Right, so
  // both are never held by it.
  if (axis.side != 0) input.releaseKey(axis.side < 0 ? axis.negative : axis.positive);
  if (side != 0) input.pressKey(side < 0 ? axis.negative : axis.positive);
  axis.side = side;
}

}  // namespace hp::app
