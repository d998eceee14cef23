#pragma once
// Put on a button to open one fixed link when it is clicked; it wires itself at creation.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"

class Button_OpenURL : public hp::Component {
 public:
  std::string url;

  void awake() override;

 private:
  void _OnClick();

  hp::Ref<hp::ui::Button> _button;
};
