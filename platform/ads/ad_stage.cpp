/*
 * Keeps one optional full-screen ad and a list of banners, and reports what becomes of them
 * through the callbacks given with each. A full-screen ad goes up in present and leaves through
 * end, which close calls with false and tick with true, so both ways share the same tally and
 * callback. The caller passes the clock in; the stage reads no time itself.
 */
#include "platform/ads/ad_stage.h"

#include <algorithm>
#include <utility>

namespace hp::ads {

const char* formatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "app open";
  }
  return "?";
}

bool AdStage::present(std::string network, AdFormat format, double now, double seconds, EndFn onEnd,
                      std::function<void()> onTap) {
  if (showing_) return false;
  showing_ = Showing{std::move(network), format, now, now + seconds};
  onEnd_ = std::move(onEnd);
  onTap_ = std::move(onTap);
  return true;
}

void AdStage::tap() {
  if (showing_ && onTap_) onTap_();
}

double AdStage::remaining(double now) const { return showing_ ? std::max(0.0, showing_->endsAt - now) : 0; }

void AdStage::close() {
  if (showing_) end(false);
}

void AdStage::tick(double now) {
  if (showing_ && now >= showing_->endsAt) end(true);
}

void AdStage::end(bool completed) {
  // The enum value is the index into the three tallies, so a new AdFormat needs a longer array.
  Tally& t = tallies_[int(showing_->format)];
  (completed ? t.completed : t.closedEarly)++;
  showing_.reset();
  onTap_ = {};
  // Taken out first: the network's answer may put the next ad up.
  auto fn = std::exchange(onEnd_, {});
  if (fn) fn(completed);
}

int AdStage::addBanner(std::string network, ScreenSpot spot, std::function<void()> onTap) {
  banners_.push_back(Banner{++lastBannerId_, std::move(network), spot, false, std::move(onTap)});
  return lastBannerId_;
}

void AdStage::setBannerVisible(int id, bool visible) {
  for (auto& b : banners_)
    if (b.id == id) b.visible = visible;
}

void AdStage::removeBanner(int id) {
  std::erase_if(banners_, [id](const Banner& b) { return b.id == id; });
}

void AdStage::tapBanner(int id) {
  for (auto& b : banners_)
    if (b.id == id && b.visible && b.onTap) {
      auto tap = b.onTap;  // the answer may remove the banner
      tap();
      // The callback may have changed banners_, so the loop must not go on.
      return;
    }
}

}  // namespace hp::ads
