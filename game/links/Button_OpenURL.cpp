/*
 * Opens url in reaction to clicks on the button found on the same object; url is read at click
 * time, so a later change to it counts.
 */
#include "game/links/Button_OpenURL.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "platform/os/open_link.h"

void Button_OpenURL::awake() {
  _button = gameObject().getComponent<hp::ui::Button>();
  if (!_button) {
    hp::log::warning("Button_OpenURL on " + gameObject().path() + " has no button on its object; add one");
    return;
  }
  _button->onClick.subscribe([self = hp::Ref<Button_OpenURL>(this)] {
    if (self) self->_OnClick();
  });
}

void Button_OpenURL::_OnClick() { hp::os::openLink(engine(), url); }
