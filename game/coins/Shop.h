#pragma once
// The coin wallet: the balance, kept in the store and announced on every change, and coins for
// rewarded videos, at most three a day. Its panels (coin shop, error, pause) are children of its
// object, so they live as long as the wallet and can be opened from the menu and from a game.
#include <string>

#include "engine/core/event.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/shell/Singleton.h"

class Shop : public Singleton<Shop> {
 public:
  using EventMethodContainer = hp::Event<>::Fn;

  static constexpr const char* goodsKey = "Shop : Goods";
  static constexpr const char* watchAdsAwailableCountKey = "Shop : WatchAdsAwailableCount";
  static constexpr const char* lastDayNumberKey = "SHOP_LAST_DAY";
  static constexpr const char* lastDayTextKey = "Shop : LastDay";
  // Our own key: the full local date of the last renewal as yyyymmdd, so that the same day number in
  // another month still counts as a new day.
  static constexpr const char* lastDateKey = "Shop : LastRenewalDate";
  static constexpr int kCoinsPerVideo = 20;
  static constexpr int kVideosPerDay = 3;
  static constexpr const char* kNoVideoText = "No video available right now";

  hp::Ref<hp::ui::Button> button_WatchAds;  // its interactable state says whether a video may be watched now
  hp::Ref<hp::GameObject> go_PanelError;
  hp::Ref<hp::GameObject> go_PanelShop;
  hp::Ref<hp::GameObject> go_PanelPause;
  hp::Ref<hp::ui::Text> text_ErrorNumber;
  hp::Ref<hp::ui::Text> text_WatchAdsAwailableCount;
  hp::Ref<hp::ui::Image> image_Arrow;  // shown exactly while the watch button is interactable
  hp::Event<> goodsChanged;            // raised after each change of the balance

  Shop();
  void start() override;

  // The balance. Setting it stores "Shop : Goods" (committed at the end of the frame) and raises
  // goodsChanged. No bounds here: spenders check the balance first.
  int Goods() const { return _goods; }
  void Goods(int value);
  // Adds (or with a negative amount takes) coins, stopping at the ends of the int range instead of
  // wrapping around.
  void MY_AddGoods(int amount);
  // Videos left today, read from the store on every access.
  int WatchAdsAwailableCount() const;
  void WatchAdsAwailableCount(int value);

  // Whether the allowance must be renewed: true on the first day check and on any other local date
  // than the last renewal's; false when the network date cannot be had. Writes the day keys when it
  // answers true and leaves their commit to the caller, which renews the allowance in the same one.
  bool IsNewDay();

  void MY_ShowError(const std::string& message);
  // Freezes the game under the pause panel through the shared pause, and gives back the sound as it
  // was.
  void MY_GamePause(bool isPause);
  void UA_Open();
  void UA_Close();
  void UA_GetForWatchAds();
  // The reward action: pays for one completed rewarded video while the day's allowance lasts.
  void _WatchAds();

 private:
  void _ShowWatchAds();

  static constexpr const char* kPauseOwner = "Shop";  // the wallet's name in the shared pause
  int _goods = 0;
};
