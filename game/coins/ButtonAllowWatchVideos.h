#pragma once
// Shows its own object only while the wallet's watch-a-video button is interactable. Once hidden it
// gets no more frames, so it stays hidden until its scene is built again; the allowance only grows
// when the wallet starts, so within a run that matches the button.
#include "engine/core/component.h"

class ButtonAllowWatchVideos : public hp::Component {
 public:
  void update() override;
};
