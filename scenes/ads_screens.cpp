/*
 * Turns the ad settings file into checked values and builds from them the persistent tree that
 * runs the ads. loadAds reads and range-checks the file, adsSettings picks one profile out of the
 * result for a run, and buildAds uses the same data to assemble the controller, its network
 * adapters, the house-ad screen and the panels. The small builders share two objects, the
 * AdsController and the HouseAdScreen, and store in them pointers to parts they make, so each
 * component must be on the root before a builder that takes it runs.
 */
#include "scenes/ads_screens.h"


#include "game/ads/AdRepeater.h"
#include "game/ads/Ads_Kestra.h"
#include "game/ads/Ads_Murrel.h"
#include "game/ads/Ads_Plexa.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/ads/PanelLoadingApp.h"
#include "platform/ads/mediation_ads.h"
#include "platform/ads/mobile_ads.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;
namespace fs = std::filesystem;

namespace {

// ---- reading ----

constexpr double kHour = 3600, kDay = 86400;  // seconds

// Reads one profile table: for "slow" the fill rate comes from profiles.slow.fill_rate. Rates are
// fractions from 0 to 1 and latencies are seconds, up to an hour.
ads::FillProfile readProfile(const DataReader& r, const std::string& name) {
  std::string p = "profiles." + name + ".";
  ads::FillProfile f;
  f.name = name;
  f.fillRate = r.number(p + "fill_rate", 0, 1);
  f.rewardedFillRate = r.number(p + "rewarded_fill_rate", 0, 1);
  f.videosOnAsk = r.flag(p + "videos_on_ask");
  f.holdsUnfilled = r.flag(p + "holds_unfilled");
  f.latencyMin = r.number(p + "latency_min_s", 0, kHour);
  // The minimum just read is the lower limit here, so latency_min_s at 2 with latency_max_s at 1.5
  // is rejected. Swapping these two lines would lose that check.
  f.latencyMax = r.number(p + "latency_max_s", f.latencyMin, kHour);
  f.syncFailRate = r.number(p + "sync_fail_rate", 0, 1);
  f.showFailRate = r.number(p + "show_fail_rate", 0, 1);
  f.initFailRate = r.number(p + "init_fail_rate", 0, 1);
  f.duplicateRewardRate = r.number(p + "duplicate_reward_rate", 0, 1);
  f.rewardAfterCloseRate = r.number(p + "reward_after_close_rate", 0, 1);
  return f;
}

bool digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- building ----

// A hidden full-screen panel whose shade takes every press, with a card for its content.
GameObject& modalCard(GameObject& parent, const std::string& name, Vec2 cardSize) {
  // Shade goes in before Card so that the card lies over it. Callers look the card up by the name
  // "Card" and use the result unchecked, so the spellings must agree. The root starts inactive,
  // and the caller hands its pointer to the controller.
  auto& root = box(parent, name, Box::fill());
  panel(root, "Shade", Box::fill(), palette::shade);
  panel(root, "Card", Box::at({0.5f, 0.5f}, cardSize), palette::paper);
  root.setActive(false);
  return root;
}

void pausePanel(GameObject& root, AdsController& c) {
  auto& p = modalCard(root, "PanelPause", {800, 420});
  auto& card = *p.find("Card");
  label(card, "Title", Box::at({0.5f, 0}, {700, 120}, {0, 50}), "PAUSED", 72);
  // The operation is bound by its name as text, so renaming UA_Continue in the controller needs
  // the same change here.
  onClick(button(card, "ButtonContinue", Box::at({0.5f, 1}, {400, 120}, {0, -50}), "CONTINUE"), c, "UA_Continue");
  c.go_PanelPause = &p;
}

void notLoadedPanel(GameObject& root, AdsController& c) {
  auto& p = modalCard(root, "PanelAdsNotLoaded", {960, 460});
  auto& card = *p.find("Card");
  label(card, "Message", Box::at({0.5f, 0}, {860, 110}, {0, 50}), "No video available right now", 52);
  label(card, "Hint", Box::at({0.5f, 0}, {860, 70}, {0, 160}), "Please try again later.", 38, palette::muted);
  onClick(button(card, "ButtonClose", Box::at({0.5f, 1}, {300, 110}, {0, -40}), "OK"), c, "UA_ClosePanelAdsNotLoaded");
  c.go_PanelAdsNotLoaded = &p;
}

// Start-up progress along the bottom edge; it lets presses through to the screen under it.
void loadingStrip(GameObject& root) {
  auto& strip = panel(root, "PanelLoadingApp", Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}}, palette::shade);
  strip.raycastTarget = false;
  auto& g = strip.gameObject();
  // The label ends 20 units left of the middle and the percentage starts 20 right of it, so
  // neither shifts as the number gains digits.
  label(g, "Label", Box{{0, 0}, {0.5f, 1}, {1, 0.5f}, {0, 0}, {-20, 0}}, "Loading", 36, palette::chalk).hAlign =
      ui::HAlign::Right;
  auto& percent = label(g, "Percent", Box{{0.5f, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {20, 0}}, "0 %", 36, palette::chalk);
  percent.hAlign = ui::HAlign::Left;
  g.addComponent<PanelLoadingApp>().textPercent = &percent;
}

// A house banner in the standard banner size (320 x 50 points, twice that in reference pixels).
void bannerSlot(GameObject& parent, HouseAdScreen& screen, const std::string& network) {
  // Taken before the push_back at the end, so it is the position this banner will have: 0 for the
  // first slot, 1 for the second. Nothing may be added to banners in between, or a tap would
  // report the wrong one.
  std::size_t index = screen.banners.size();
  auto& card = panel(parent, "Banner " + network, Box::at({0.5f, 0}, {640, 100}), palette::paper);
  label(card.gameObject(), "Text", Box::fill(10), "HALL PASS: catch the student! Play now", 30);
  // The handler keeps a Ref that it tests before use, and an index rather than a pointer into
  // banners, whose elements a later push_back may move.
  card.gameObject().addComponent<ui::Button>().onClick.subscribe([s = Ref<HouseAdScreen>(&screen), index] {
    if (s) s->TapBanner(index);
  });
  card.gameObject().setActive(false);
  screen.banners.push_back({network, card.gameObject().getComponent<ui::RectLayout>(), 0});
}

void houseAd(GameObject& root, HouseAdScreen& screen) {
  auto& ad = panel(root, "HouseAd", Box::fill(), palette::chalkboard).gameObject();
  auto& badge = panel(ad, "Badge", Box::at({0, 0}, {110, 60}, {30, 30}), palette::accent);
  label(badge.gameObject(), "Text", Box::fill(), "AD", 36);
  label(ad, "Title", Box::at({0.5f, 0.5f}, {1400, 200}, {0, -220}), "HALL PASS", 160, palette::chalk);
  label(ad, "Tagline", Box::at({0.5f, 0.5f}, {1500, 90}, {0, -60}),
        "The student is loose in the school. Catch it before the last exit!", 44, palette::chalk);
  onClick(button(ad, "ButtonPlay", Box::at({0.5f, 0.5f}, {520, 140}, {0, 120}), "PLAY NOW"), screen, "UA_Play");
  // Set 170 in from the right edge: the close button takes a margin of 30 plus its width of 110,
  // 140 in all, which leaves 30 between them.
  screen.text_Countdown = &label(ad, "Countdown", Box::at({1, 0}, {420, 70}, {-170, 40}), "", 40, palette::chalk);
  screen.text_Countdown->hAlign = ui::HAlign::Right;
  screen.text_Hint = &label(ad, "Hint", Box::at({1, 0}, {700, 50}, {-170, 110}), "", 30, palette::chalk);
  screen.text_Hint->hAlign = ui::HAlign::Right;
  onClick(button(ad, "ButtonClose", Box::at({1, 0}, {110, 110}, {-30, 30}), "X", palette::paper), screen, "UA_Close");
  ad.setActive(false);
  screen.go_Ad = &ad;
}

void adapters(GameObject& root, AdsController& c, const AdsData& d) {
  Engine& e = root.engine();
  c.adsKestra = &e.createObject("Ads_Kestra", &root).addComponent<Ads_Kestra>();
  auto& murrel = e.createObject("Ads_Murrel", &root).addComponent<Ads_Murrel>();
  // The SDK key goes to the adapter itself, while Murrel's banner, interstitial and rewarded ids
  // reach the controller through settings.
  murrel.sdkKey = d.murrel.sdkKey;
  c.adsMurrel = &murrel;
  c.adsPlexa = &e.createObject("Ads_Plexa", &root).addComponent<Ads_Plexa>();
  c.launchAds = &e.createObject("AppOpenAdManager", &root).addComponent<AppOpenAdManager>();
  auto& repeater = e.createObject("AdRepeater", &root).addComponent<AdRepeater>();
  repeater.secondsFirst = d.repeaterFirst;
  repeater.secondsRepeating = d.repeaterEvery;
}

// Copies the loaded ids, timeouts and banner choices field by field. A new id needs a line here as
// well as in AdsData and loadAds, or the controller never receives it.
void settings(AdsController& c, const AdsData& d) {
  c.gameID_ANDROID_PLEXA = d.plexaGameIdAndroid;
  c.gameID_IPHONE_PLEXA = d.plexaGameIdIphone;
  c.launchId_ANDROID_KESTRA = d.kestra.appOpenAndroid;
  c.launchId_IPHONE_KESTRA = d.kestra.appOpenIphone;
  c.isUseBanner = d.useBanner;
  c.bannerId_ANDROID_KESTRA = d.kestra.bannerAndroid;
  c.bannerId_IPHONE_KESTRA = d.kestra.bannerIphone;
  c.positionBanner = d.bannerPosition;
  c.interstitialId_ANDROID_KESTRA = d.kestra.interstitialAndroid;
  c.interstritialId_IPHONE_KESTRA = d.kestra.interstitialIphone;
  c.rewardedVideoId_ANDROID_KESTRA = d.kestra.rewardedAndroid;
  c.rewardedVideoId_IPHONE_KESTRA = d.kestra.rewardedIphone;
  c.bannerId_ANDROID_MURREL = d.murrel.bannerAndroid;
  c.bannerId_IPHONE_MURREL = d.murrel.bannerIphone;
  c.interstitialId_ANDROID_MURREL = d.murrel.interstitialAndroid;
  c.interstritialId_IPHONE_MURREL = d.murrel.interstitialIphone;
  c.rewardedVideoId_ANDROID_MURREL = d.murrel.rewardedAndroid;
  c.rewardedVideoId_IPHONE_MURREL = d.murrel.rewardedIphone;
  c.isShowBannerList = d.bannerInScene;
  c.openTimeoutSeconds = d.openTimeout;
  c.showTimeoutSeconds = d.showTimeout;
}

}  // namespace

AdsData loadAds(const fs::path& dataRoot) {
  DataReader r(dataRoot / "ads.toml");
  AdsData d;
  // Filled by position, in the order the struct declares its members. They are all strings, so two
  // swapped entries would still compile and put an id in the wrong field.
  d.kestra = {r.text("kestra.app_open_android"),     r.text("kestra.app_open_iphone"),
              r.text("kestra.banner_android"),       r.text("kestra.banner_iphone"),
              r.text("kestra.interstitial_android"), r.text("kestra.interstitial_iphone"),
              r.text("kestra.rewarded_android"),     r.text("kestra.rewarded_iphone")};
  d.murrel = {r.text("murrel.sdk_key"),
              r.text("murrel.banner_android"),
              r.text("murrel.banner_iphone"),
              r.text("murrel.interstitial_android"),
              r.text("murrel.interstitial_iphone"),
              r.text("murrel.rewarded_android"),
              r.text("murrel.rewarded_iphone")};
  if (!ads::mediation::isValidSdkKey(d.murrel.sdkKey))
    r.fail("murrel.sdk_key", "is not a mediation SDK key (86 letters, digits, '_' or '-')");
  d.plexaGameIdAndroid = r.text("plexa.game_id_android");
  d.plexaGameIdIphone = r.text("plexa.game_id_iphone");
  // The ids stay text, and the loop goes by key so that a failure names the entry concerned.
  for (const char* key : {"plexa.game_id_android", "plexa.game_id_iphone"})
    if (!digits(r.text(key))) r.fail(key, "must be digits");
  d.useBanner = r.flag("banners.use");
  // The range is checked before the cast, because the cast itself would take a number that matches
  // no position.
  d.bannerPosition = ads::mobile::AdPosition(r.integer("banners.position", 0, 6));
  d.bannerInScene = r.flags("banners.shown_in_scenes");
  d.repeaterFirst = float(r.number("repeater.first_s", 0, kDay));
  d.repeaterEvery = float(r.number("repeater.every_s", 1, kDay));
  d.openTimeout = float(r.number("controller.open_timeout_s", 0.5, 60));
  d.showTimeout = float(r.number("controller.show_timeout_s", 1, kHour));
  d.lengths = {r.number("lengths.interstitial_s", 0.5, kHour), r.number("lengths.rewarded_s", 0.5, kHour),
               r.number("lengths.app_open_s", 0.5, kHour)};
  // Only the names in kAdsProfiles are read, so a profile added to the file stays unknown until
  // its name is added there too.
  for (const char* name : kAdsProfiles) d.profiles[name] = readProfile(r, name);
  d.profile = r.text("profile");
  // Checked once the map is full, so a mistyped default stops the load instead of failing later in
  // adsSettings.
  if (!d.profiles.count(d.profile)) r.fail("profile", "names no profile of this file");
  return d;
}

ads::NetworkSettings adsSettings(const AdsData& data, const std::string& profile, std::uint64_t seed) {
  std::string name = profile.empty() ? data.profile : profile;
  auto it = data.profiles.find(name);
  if (it == data.profiles.end()) throw DataError("ads.toml: there is no ad profile '" + name + "'");
  ads::NetworkSettings settings;
  settings.profile = it->second;
  settings.lengths = data.lengths;
  settings.seed = seed;
  return settings;
}

AdsController& buildAds(Engine& e, const AdsData& data) {
  // One build scope: a duplicate removes itself only once its whole tree is there.
  e.beginBuild();
  auto& root = canvas(e, "AdsController", kAdsSortOrder);
  auto& controller = root.addComponent<AdsController>();
  settings(controller, data);
  adapters(root, controller, data);
  auto& screen = root.addComponent<HouseAdScreen>();
  auto& banners = box(root, "Banners", Box::fill());
  // The call order sets the banner indexes: the mobile network gets 0 and the mediation network 1.
  bannerSlot(banners, screen, ads::mobile::kNetworkName);
  bannerSlot(banners, screen, ads::mediation::kNetworkName);
  pausePanel(root, controller);
  notLoadedPanel(root, controller);
  loadingStrip(root);
  // Added after the banners, panels and strip, so that the full-screen ad covers them.
  houseAd(root, screen);
  e.endBuild();
  return controller;
}

}  // namespace hp::scenes
