#include "game/input/back_key.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace hp::controls {

void BackKey::update() {
  if (!engine().input().getKeyDown(Key::Escape)) return;
  for (auto& s : steps)
    if (s.whenShown && s.whenShown->activeInHierarchy() && s.target) {
      s.target->call(s.operation);
      return;
    }
  if (screen && screen->gameObject().activeInHierarchy()) screen->call(screenOperation);  // a screen on its way out stays quiet
}

}  // namespace hp::controls
