#pragma once
// What the player sees of the ad networks: at most one full-screen ad at a time, and the banners.
// The networks put ads up and take them down; the game's house-ad screen draws what is here and
// reports the player's close button and banner taps back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hp::ads {

enum class AdFormat { Interstitial, Rewarded, AppOpen };
const char* formatName(AdFormat f);

// Where a banner sits on the screen.
enum class ScreenSpot { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class AdStage {
 public:
  struct Showing {
    std::string network;
    AdFormat format = AdFormat::Interstitial;
    double startedAt = 0;  // unscaled seconds
    double endsAt = 0;
  };
  struct Banner {
    int id = 0;
    std::string network;
    ScreenSpot spot = ScreenSpot::Top;
    bool visible = false;
    std::function<void()> onTap;
  };
  // Ends an ad: true when it ran its whole length, false when the player closed it early.
  using EndFn = std::function<void(bool completed)>;

  // Puts a full-screen ad up for `seconds` from `now`; `onTap` hears the player tap its content.
  // False, and nothing changes, while one is up.
  bool present(std::string network, AdFormat format, double now, double seconds, EndFn onEnd,
               std::function<void()> onTap = {});
  const std::optional<Showing>& showing() const { return showing_; }
  double remaining(double now) const;
  // The player's close button: the ad ends now, not completed.
  void close();
  // The player tapped the ad's content (it stays up).
  void tap();
  // Ends the ad whose time is up. Called by the networks' frame hook.
  void tick(double now);

  // How the full-screen ads of a format have ended so far in this run.
  struct Tally {
    int completed = 0;    // ran their whole length
    int closedEarly = 0;  // closed by the player, or broken off by the network
  };
  const Tally& tally(AdFormat format) const { return tallies_[int(format)]; }

  int addBanner(std::string network, ScreenSpot spot, std::function<void()> onTap);
  void setBannerVisible(int id, bool visible);
  void removeBanner(int id);
  const std::vector<Banner>& banners() const { return banners_; }
  // The player tapped the banner.
  void tapBanner(int id);

 private:
  void end(bool completed);

  std::optional<Showing> showing_;
  EndFn onEnd_;
  std::function<void()> onTap_;
  std::vector<Banner> banners_;
  int lastBannerId_ = 0;
  Tally tallies_[3];
};

}  // namespace hp::ads
