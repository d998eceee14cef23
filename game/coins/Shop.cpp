#include "game/coins/Shop.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "engine/core/prefs.h"
#include "game/ads/AdsController.h"
#include "game/shell/GamePause.h"
#include "game/shell/MultiSceneManager.h"
#include "platform/ads/ad_networks.h"

namespace {

hp::Prefs& prefs() { return hp::Engine::current()->prefs(); }

// The device's local date and time in its default format; kept for the record, read by nothing.
std::string localNowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  return std::strftime(text, sizeof text, "%c", &local) ? text : "";
}

}  // namespace

Shop::Shop() {
  expose("UA_Open", [this] { UA_Open(); });
  expose("UA_Close", [this] { UA_Close(); });
  expose("UA_GetForWatchAds", [this] { UA_GetForWatchAds(); });
  expose("MY_GamePause(false)", [this] { MY_GamePause(false); });
}

void Shop::start() {
  _goods = prefs().getInt(goodsKey, 0);
  if (WatchAdsAwailableCount() < 0) {
    hp::log::warning("Shop: a negative video allowance was stored; it is 0");
    WatchAdsAwailableCount(0);
  }
  if (IsNewDay()) {
    WatchAdsAwailableCount(kVideosPerDay);
    prefs().setString(lastDayTextKey, localNowText());
    // The day just recorded and its allowance go to disk together: a crash between them would
    // otherwise mark the day as renewed and leave the old allowance.
    prefs().save();
  }
  _ShowWatchAds();
}

void Shop::Goods(int value) {
  _goods = value;
  prefs().setInt(goodsKey, value);
  goodsChanged.invoke();
}

void Shop::MY_AddGoods(int amount) {
  long long sum = (long long)_goods + amount;
  Goods(int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

int Shop::WatchAdsAwailableCount() const { return prefs().getInt(watchAdsAwailableCountKey, 0); }
void Shop::WatchAdsAwailableCount(int value) { prefs().setInt(watchAdsAwailableCountKey, value); }

bool Shop::IsNewDay() {
  int last = prefs().getInt(lastDayNumberKey, 0);
  hp::log::warning("0: " + std::to_string(last));
  hp::log::warning("1");
  auto date = MultiSceneManager::GetCurrentDateTime();
  if (!date) {
    hp::log::warning("3");
    return false;
  }
  int day = date->day;
  hp::log::warning("2: " + std::to_string(day));
  // Stores from before the full date was kept fall back to the day number alone.
  bool newDay = prefs().hasKey(lastDateKey)
                    ? MultiSceneManager::IsLaterDay("Shop", prefs().getInt(lastDateKey, 0), *date)
                    : last == 0 || day != last;
  if (!newDay) return false;
  prefs().setInt(lastDayNumberKey, day);
  prefs().setInt(lastDateKey, hp::net::dateNumber(*date));
  hp::log::warning(last == 0 ? "4: lastDay == 0" : "5: currentDay != lastDay");
  hp::log::warning((last == 0 ? "4.1: " : "5.1: ") + std::to_string(day));
  return true;
}

void Shop::MY_ShowError(const std::string& message) {
  text_ErrorNumber->text = message;
  go_PanelError->setActive(true);
}

// Time and sound follow the shared pause rule: a resume never wakes a game still under another
// pause, gives the sound back as it was (a player who had turned it off stays muted), and one
// without a pause of the wallet's own changes nothing.
void Shop::MY_GamePause(bool isPause) {
  auto& pause = engine().system<GamePause>();
  if (isPause)
    pause.hold(kPauseOwner, true);
  else
    pause.release(kPauseOwner);
  go_PanelPause->setActive(isPause);
}

// The open coin shop is where the player asks for videos: the ad networks hear so, since a profile
// may fill rewarded videos only there.
void Shop::UA_Open() {
  go_PanelShop->setActive(true);
  engine().system<hp::ads::AdNetworks>().offerVideos(true);
}

void Shop::UA_Close() {
  go_PanelShop->setActive(false);
  go_PanelError->setActive(false);
  engine().system<hp::ads::AdNetworks>().offerVideos(false);
}

void Shop::UA_GetForWatchAds() {
  if (WatchAdsAwailableCount() <= 0) return;
  // Without an ad controller there is no video: the player is told so, and nothing changes.
  auto* ads = AdsController::This();
  if (!ads) {
    MY_ShowError(kNoVideoText);
    return;
  }
  ads->MY_ShowRewardedVideo([self = hp::Ref<Shop>(this)] {
    if (self) self->_WatchAds();
  });
}

void Shop::_WatchAds() {
  int left = WatchAdsAwailableCount();
  if (left <= 0) {
    hp::log::warning("Shop: a video reward came with no videos left today; nothing paid");
    return;
  }
  MY_AddGoods(kCoinsPerVideo);
  WatchAdsAwailableCount(left - 1);
  _ShowWatchAds();
}

void Shop::_ShowWatchAds() {
  int left = WatchAdsAwailableCount();
  button_WatchAds->setInteractable(left > 0);
  image_Arrow->gameObject().setActive(button_WatchAds->interactable());
  text_WatchAdsAwailableCount->text = std::to_string(left);
}
