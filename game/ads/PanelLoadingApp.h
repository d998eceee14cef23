#pragma once
// The start-up loading panel: counts to a little over 99 % in about 5.7 s of game time, then shows
// the app-open ad and hides itself. While it is up the time scale is held at 1, except under an open
// pause and in a game (which runs at its speed mode).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class PanelLoadingApp : public hp::Component {
 public:
  hp::Ref<hp::ui::Text> textPercent;
  float percent = 0;      // the shown progress
  bool isLoaded = false;  // the end was reached

  PanelLoadingApp();
  void update() override;
  void Disable();
};
