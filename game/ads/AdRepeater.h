#pragma once
// Asks the ad controller for an interstitial every so often, in game time (so never while paused).
#include "engine/core/component.h"

class AdRepeater : public hp::Component {
 public:
  float secondsFirst = 0;      // before the first request [Limit: >= 0]
  float secondsRepeating = 0;  // between requests [Limit: > 0]

  AdRepeater();
  void start() override;

 private:
  void _Repeate();
};
