#include "game/shell/Entry.h"

#include "game/shell/MultiSceneManager.h"

void Entry::start() {
  // In start, not awake: the manager on another object of this scene has registered by now.
  if (auto* m = MultiSceneManager::This()) m->LoadScene(next);
}
