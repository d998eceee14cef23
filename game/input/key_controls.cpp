#include "game/input/key_controls.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/ui/ui_system.h"

namespace hp::controls {
namespace {

bool held(const Input& in, Key a, Key b) { return in.getKey(a) || in.getKey(b); }

}  // namespace

bool KeyControls::MY_IsDrag() {
  const Input& in = engine().input();
  return held(in, Key::Left, Key::A) || held(in, Key::Right, Key::D);
}

float KeyControls::MY_GetDirection() {
  const Input& in = engine().input();
  return float(held(in, Key::Right, Key::D)) - float(held(in, Key::Left, Key::A));
}

void KeyControls::update() {
  steer();
  if (engine().input().getKeyDown(Key::Space)) step();
  if (engine().input().getKeyDown(Key::Escape)) pause();
}

// Something over the middle of the shown step button: a window is open.
bool KeyControls::windowOpen() {
  if (!stepButton || !stepButton->isActiveAndEnabled()) return false;
  auto& ui = engine().system<ui::UiSystem>();
  GameObject& button = stepButton->gameObject();
  auto rect = ui.rectOf(button);
  return !rect || ui.hitTest(rect->center()).receiver != &button;
}

// The director's own steering step, for the keys.
void KeyControls::steer() {
  if (!teacher || !MY_IsDrag() || windowOpen()) return;
  for (const Ref<IGetInput>& control : pointerControls)
    if (control && control->MY_IsDrag()) return;
  teacher->MY_AddRotation(MY_GetDirection() * time().deltaTime);
  if (cameraMove) cameraMove->MY_CheckDistance();
}

// What a tap in the middle of the button does: nothing while it is hidden, covered (the pause
// window is over it) or not interactable.
void KeyControls::step() {
  if (stepButton && stepButton->isActiveAndEnabled() && !windowOpen()) stepButton->onPointerClick();
}

void KeyControls::pause() {
  if (!hud) return;
  const char* op = pauseMenu && pauseMenu->activeInHierarchy() ? "UA_OpenPause(false)" : "UA_OpenPause(true)";
  if (Component* c = findOperation(*hud, op)) c->call(op);
}

void KeyControls::checkBindings() const {
  if (!hud) return;
  findOperation(*hud, "UA_OpenPause(true)");
  findOperation(*hud, "UA_OpenPause(false)");
}

}  // namespace hp::controls
