/*
 * Checks for Escape every frame and runs at most one operation per press, trying the steps in list
 * order before the screen's own.
 */
#include "game/input/back_key.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace hp::controls {

void BackKey::checkBindings() const {
  for (auto& s : steps)
    if (s.target) s.target->checkOperation(s.operation);
  if (screen) screen->checkOperation(screenOperation);
}

void BackKey::update() {
  if (!engine().input().getKeyDown(Key::Escape)) return;
  // A step without a target is passed over even while its overlay shows.
  for (auto& s : steps)
    if (s.whenShown && s.whenShown->activeInHierarchy() && s.target) {
      s.target->callOrReport(s.operation);
      return;
    }
  if (screen && screen->gameObject().activeInHierarchy()) screen->callOrReport(screenOperation);  // a screen on its way out stays quiet
}

}  // namespace hp::controls
