/*
 * Mirrors the wallet's video button in this object's visibility, unchanged without a wallet.
 */
#include "game/coins/ButtonAllowWatchVideos.h"

#include "engine/core/game_object.h"
#include "game/coins/Shop.h"

void ButtonAllowWatchVideos::update() {
  if (Shop* wallet = Shop::This()) gameObject().setActive(wallet->button_WatchAds->interactable());
}
