#pragma once
// Put on the results screen's button that plays the game just ended again. Hidden when there is
// nothing to watch (no game recorded in this run) or no way to watch it.
#include "engine/core/component.h"
#include "engine/ui/button.h"

class Button_WatchReplay : public hp::Component {
 public:
  Button_WatchReplay();
  void awake() override;

  void UA_WatchReplay();
};
