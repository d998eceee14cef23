#pragma once
// The ads as the player sees them: the full-screen ad that a network has up (a house ad for this game
// with a countdown and a close button) and the banners, mirrored from the networks' stage each frame.
// Closing a rewarded ad before its countdown ends earns nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

class HouseAdScreen : public hp::Component {
 public:
  static constexpr const char* kRewardText = "Reward in ";
  static constexpr const char* kClosesText = "Closes in ";
  static constexpr const char* kNoRewardHint = "Close it now and there is no reward";

  hp::Ref<hp::GameObject> go_Ad;  // the full-screen house ad
  hp::Ref<hp::ui::Text> text_Countdown;
  hp::Ref<hp::ui::Text> text_Hint;
  struct BannerSlot {
    std::string network;  // the banners of this network show here
    hp::Ref<hp::ui::RectLayout> layout;
    int bannerId = 0;  // the one shown, 0 none
  };
  std::vector<BannerSlot> banners;

  HouseAdScreen();
  void lateUpdate() override;
  void UA_Close();
  void UA_Play();
  void TapBanner(std::size_t slot);

 private:
  void _ShowAd();
  void _ShowBanners();
};
