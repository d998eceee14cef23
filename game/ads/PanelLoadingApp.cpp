#include "game/ads/PanelLoadingApp.h"

#include <string>

#include "game/ads/AdsController.h"
#include "game/ads/AppOpenAdManager.h"

PanelLoadingApp::PanelLoadingApp() {
  expose("Disable", [this] { Disable(); });
}

void PanelLoadingApp::update() {
  // A time scale of 0 is somebody's open pause (an ad, the pause menu): it stays. A game started
  // while the strip is still up plays at its own speed mode.
  if (time().timeScale != 0 && engine().scenes().activeScene().name != "Game") time().timeScale = 1;
  if (isLoaded) return;
  percent += time().deltaTime * 17.5f;
  textPercent->text = std::to_string(int(percent)) + " %";
  if (percent > 99) {
    if (auto* controller = AdsController::This()) controller->launchAds->ShowAdIfAvailable();
    isLoaded = true;
    invoke("Disable", 0.2f);
  }
}

void PanelLoadingApp::Disable() { gameObject().setActive(false); }
