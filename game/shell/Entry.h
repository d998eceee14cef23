#pragma once
#include <string>

#include "engine/core/component.h"

// Leaves the start scene for the news screen before the start scene's first update (a replay's
// playback goes straight on to the game instead).
class Entry : public hp::Component {
 public:
  std::string next = "WhatsNew";
  void start() override;
};
