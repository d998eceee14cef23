/*
 * Resets the time scale to normal when a menu registers successfully.
 */
#include "game/menu/Menu.h"

void Menu::awake() {
  if (!RegisterSingleton()) return;
  time().timeScale = 1;
}
