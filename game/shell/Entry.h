#pragma once
#include "engine/core/component.h"

// Leaves the start scene for the news screen before the start scene's first update.
class Entry : public hp::Component {
 public:
  void start() override;
};
