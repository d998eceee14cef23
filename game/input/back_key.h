#pragma once
// Escape goes back, as the back button of a phone does: the first step whose screen is showing runs,
// so an overlay (the coin shop, the achievements) closes before the screen under it goes back.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hp::controls {

class BackKey : public Component {
 public:
  struct Step {
    Ref<GameObject> whenShown;  // the step applies while this is active; gone or never set: never
    Ref<Component> target;
    std::string operation;      // exposed by name on target
  };
  std::vector<Step> steps;  // overlays first
  // The screen's own step, taken when no overlay is showing.
  Ref<Component> screen;
  std::string screenOperation;

  // Logs every step whose operation its target does not have.
  void checkBindings() const;
  void update() override;
};

}  // namespace hp::controls
