#pragma once
#include "engine/core/component.h"

enum class BoostType : int { SlowT = 0, FreezeT = 1, SlowS = 2, FreezeS = 3 };

// A floor pick-up; its kind is drawn anew in every game, whatever the scene set.
class Boost : public hp::Component {
 public:
  BoostType type = BoostType::SlowT;

  void awake() override;
};
