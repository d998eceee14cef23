#pragma once
// Shows the wallet's balance on its own text widget, refreshed every frame.
#include "engine/core/component.h"
#include "engine/ui/text.h"

class TextYouHaveCount : public hp::Component {
 public:
  void start() override;
  void update() override;

 private:
  hp::Ref<hp::ui::Text> _textYouHaveCount;
};
