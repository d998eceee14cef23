/*
 * Draws what the ad networks' stage holds and passes the player's taps back to it. lateUpdate
 * copies the full-screen ad and the banners afresh each frame, so the buttons change only the
 * stage and the screen follows. The one thing remembered here is the banner id in each slot, which
 * TapBanner needs.
 */
#include "game/ads/HouseAdScreen.h"

#include <cmath>

#include "engine/core/engine.h"
#include "platform/ads/ad_networks.h"

using hp::ads::AdFormat;
using hp::ads::AdNetworks;
using hp::ads::ScreenSpot;

namespace {

// Fractions of the screen with y growing downwards: Top is y = 0, and BottomRight is {1, 1}.
hp::Vec2 anchorOf(ScreenSpot spot) {
  switch (spot) {
    case ScreenSpot::Top:
      return {0.5f, 0};
    case ScreenSpot::Bottom:
      return {0.5f, 1};
    case ScreenSpot::TopLeft:
      return {0, 0};
    case ScreenSpot::TopRight:
      return {1, 0};
    case ScreenSpot::BottomLeft:
      return {0, 1};
    case ScreenSpot::BottomRight:
      return {1, 1};
    case ScreenSpot::Center:
      return {0.5f, 0.5f};
  }
  return {0.5f, 0};
}

}  // namespace

HouseAdScreen::HouseAdScreen() {
  expose("UA_Close", [this] { UA_Close(); });
  expose("UA_Play", [this] { UA_Play(); });
}

void HouseAdScreen::lateUpdate() {
  _ShowAd();
  _ShowBanners();
}

void HouseAdScreen::_ShowAd() {
  auto& hub = engine().system<AdNetworks>();
  const auto& showing = hub.stage().showing();
  // Set on every frame, so an ad that ended by any route disappears. The return below keeps the
  // empty optional from being read.
  go_Ad->setActive(showing.has_value());
  if (!showing) return;
  bool rewarded = showing->format == AdFormat::Rewarded;
  // Rounded up: 4.2 s left reads as 5, and 0 appears only when the time has run out.
  int seconds = int(std::ceil(hub.stage().remaining(hub.now())));
  text_Countdown->text = (rewarded ? kRewardText : kClosesText) + std::to_string(seconds) + " s";
  text_Hint->text = rewarded ? kNoRewardHint : "";
}

void HouseAdScreen::_ShowBanners() {
  const auto& onStage = engine().system<AdNetworks>().stage().banners();
  for (auto& slot : banners) {
    // Cleared first, so a slot whose banner was hidden or removed ends at 0 and is switched off
    // below.
    slot.bannerId = 0;
    for (const auto& b : onStage)
      if (b.visible && b.network == slot.network) {
        slot.bannerId = b.id;
        hp::Vec2 anchor = anchorOf(b.spot);
        // Anchors and pivot share one point, so the banner's own corner or edge sits on the same
        // corner or edge of its parent.
        slot.layout->anchorMin = slot.layout->anchorMax = slot.layout->pivot = anchor;
        // The first visible banner of the network takes the slot.
        break;
      }
    slot.layout->gameObject().setActive(slot.bannerId != 0);
  }
}

void HouseAdScreen::UA_Close() { engine().system<AdNetworks>().stage().close(); }
void HouseAdScreen::UA_Play() { engine().system<AdNetworks>().stage().tap(); }

void HouseAdScreen::TapBanner(std::size_t slot) {
  // The range is checked before the index is used, and id 0 means there is nothing to tap.
  if (slot < banners.size() && banners[slot].bannerId)
    engine().system<AdNetworks>().stage().tapBanner(banners[slot].bannerId);
}
