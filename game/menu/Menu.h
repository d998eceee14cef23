#pragma once
// Makes the menu's canvas reachable from the persistent managers (the welcome gift shows its notice
// through it). Lives with the "Menu" scene: its isDontDestroy is false there, so every visit
// registers the new screen instead of a stale one.
#include "game/menu/Canvas_Menu.h"
#include "game/shell/Singleton.h"

class Menu : public Singleton<Menu> {
 public:
  hp::Ref<Canvas_Menu> canvasMenu;

  void awake() override;
};
