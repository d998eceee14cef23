/*
 * Registers a callback under a name the engine can repeat; a tick that finds no registered
 * controller does nothing.
 */
#include "game/ads/AdRepeater.h"

#include "game/ads/AdsController.h"

AdRepeater::AdRepeater() {
  expose("_Repeate", [this] { _Repeate(); });
}

void AdRepeater::start() { invokeRepeating("_Repeate", secondsFirst, secondsRepeating); }

void AdRepeater::_Repeate() {
  if (auto* controller = AdsController::This()) controller->MY_ShowInterstitial();
}
