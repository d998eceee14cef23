// Ads through the automation channel, on the real binary: a rewarded video watched from the coin
// shop adds 20 coins, quitting from the menu with no ads at all still ends the process, and the
// desktop's default profile shows no ad the player did not ask for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/prefs.h"
#include "game/coins/Shop.h"
#include "scenes/ads_screens.h"
#include "scenes/whats_new_scene.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kDataRoot = HP_SOURCE_DIR "/data";

// A returning player: the news seen, the welcome gift given, three videos left today.
void returningPlayer(const hp::test::TempDir& dir) {
  auto store = hp::Prefs::open(dir / "settings.db");
  ASSERT_TRUE(store.prefs) << store.error;
  store.prefs->setInt(hp::scenes::loadNews(kDataRoot).version, 1);
  store.prefs->setInt("BonusesSystem_Controller - _Gift_50_Coins", 1);
  store.prefs->setInt(Shop::watchAdsAwailableCountKey, 3);
  ASSERT_TRUE(store.prefs->save());
}

struct Session {
  hp::test::ProcessResult process;
  std::vector<json> answers;
};

// `ads` names the fill profile; empty: no --ads flag, the build's default.
Session control(const hp::test::TempDir& dir, const std::string& ads, const std::vector<json>& commands) {
  std::string input;
  for (auto& c : commands) input += c.dump() + "\n";
  Session s;
  // Port 9 refuses at once: no network date, so the stored allowance stands.
  std::vector<std::string> args{"--control", "--data-dir", dir.path().string(), "--data-root", kDataRoot,
                                "--seed", "11", "--date-url", "http://127.0.0.1:9/"};
  if (!ads.empty()) args.insert(args.end(), {"--ads", ads});
  s.process = hp::test::runGame(args, {.env = {}, .input = input});
  std::istringstream out(s.process.out);
  for (std::string line; std::getline(out, line);) s.answers.push_back(json::parse(line, nullptr, false));
  return s;
}

json click(const std::string& path) { return {{"cmd", "click"}, {"path", path}}; }
json expectActive(const std::string& path, bool on) { return {{"cmd", "expect"}, {"path", path}, {"active", on}}; }
json expectInt(const std::string& key, int v) { return {{"cmd", "expect"}, {"pref", key}, {"int", v}}; }
json advance(double s) { return {{"cmd", "advance"}, {"seconds", s}}; }

TEST(AdsChannel, WatchingARewardedVideoFromTheCoinShopAddsTwentyCoins) {
  hp::test::TempDir dir;
  returningPlayer(dir);
  auto s = control(dir, "always",
                   {{{"cmd", "wait_scene"}, {"name", "Menu"}},
                    advance(12),  // the networks fill; the start-up app-open ad comes and goes
                    expectActive("AdsController/HouseAd", false),
                    click("Canvas_Menu/Main/Coins/ButtonAddCoins"),
                    click("Shop/PanelCoinShop/Card/ButtonWatchAds"),
                    {{"cmd", "step"}, {"frames", 2}},
                    expectActive("AdsController/HouseAd", true),
                    {{"cmd", "expect"}, {"path", "AdsController/HouseAd/Countdown"}, {"text", "Reward in 15 s"}},
                    advance(16),
                    expectActive("AdsController/HouseAd", false),
                    expectActive("AdsController/PanelPause", true),
                    click("AdsController/PanelPause/Card/ButtonContinue"),
                    expectInt("Shop : Goods", 20),
                    expectInt(Shop::watchAdsAwailableCountKey, 2),
                    {{"cmd", "expect"}, {"path", "Shop/PanelCoinShop/Card/WatchAdsAwailableCount"}, {"text", "2"}}});
  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  for (auto& a : s.answers) EXPECT_EQ(a["ok"], true) << a;
  EXPECT_EQ(s.process.err.find(hp::scenes::loadAds(kDataRoot).murrel.sdkKey), std::string::npos)
      << "the mediation SDK key must never reach the log";
}

TEST(AdsChannel, QuittingFromTheMenuWithNoAdsEndsTheProcess) {
  hp::test::TempDir dir;
  returningPlayer(dir);
  auto s = control(dir, "never",
                   {{{"cmd", "wait_scene"}, {"name", "Menu"}},
                    click("Canvas_Menu/ButtonExit"),
                    advance(1),
                    click("Canvas_Menu/ExitConfirmation/ButtonYes"),
                    {{"cmd", "step"}, {"frames", 5}}});
  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  ASSERT_EQ(s.answers.size(), 4u) << s.process.out << "\n" << s.process.err;
  EXPECT_EQ(s.answers.back()["ok"], true) << s.answers.back();
  EXPECT_EQ(s.answers.back()["quit"], true) << "the game quit on the click, with no video to watch";
}

// A new player on the default profile: no app-open ad over the news, no banner over the menu, no
// interstitial at a game's start or on the way back, and quitting (after a visit to the coin shop,
// whose video was taken back when it closed) ends the run at once. The shop's video still pays.
TEST(AdsChannel, TheDefaultProfileShowsOnlyTheVideosThePlayerAsksFor) {
  ASSERT_EQ(hp::scenes::loadAds(kDataRoot).profile, "desktop");
  hp::test::TempDir dir;
  {
    auto store = hp::Prefs::open(dir / "settings.db");  // with no network date no day brings videos
    ASSERT_TRUE(store.prefs) << store.error;
    store.prefs->setInt(Shop::watchAdsAwailableCountKey, 3);
    ASSERT_TRUE(store.prefs->save());
  }
  const std::string hud = "Canvas_Game/";
  const std::string beforeStart = "Canvas_Menu/PanelSettingsBeforeStart/Card/";
  const std::string shop = "Shop/PanelCoinShop/Card/";
  auto noAd = [] {
    return std::vector<json>{expectActive("AdsController/HouseAd", false),
                             expectActive("AdsController/PanelPause", false),
                             expectActive("AdsController/PanelAdsNotLoaded", false),
                             expectActive("AdsController/Banners/Banner mobile ads", false),
                             expectActive("AdsController/Banners/Banner mediation", false)};
  };
  std::vector<json> c{{{"cmd", "wait_scene"}, {"name", "WhatsNew"}}, advance(10)};
  auto add = [&](std::vector<json> more) { c.insert(c.end(), more.begin(), more.end()); };
  add(noAd());
  add({{{"cmd", "call"}, {"path", "Canvas_WhatsNew"}, {"op", "UA_Close"}},
       {{"cmd", "wait_scene"}, {"name", "Menu"}},
       advance(3),
       click("Canvas_Menu/PanelGift50Coins/ButtonThanks"),
       advance(3)});
  add(noAd());
  add({click("Canvas_Menu/Main/Buttons/ButtonPlay"), click(beforeStart + "ButtonStart"),
       {{"cmd", "wait_scene"}, {"name", "Game"}}, advance(3)});
  add(noAd());
  add({click(hud + "InterfaceMenu/ButtonPause"), click(hud + "PauseMenu/Card/ButtonExit"),
       {{"cmd", "wait_scene"}, {"name", "Menu"}}, advance(3)});
  add(noAd());
  add({click("Canvas_Menu/Main/Coins/ButtonAddCoins"),
       advance(1),
       click(shop + "ButtonWatchAds"),
       {{"cmd", "step"}, {"frames", 2}},
       expectActive("AdsController/HouseAd", true),
       advance(16),
       click("AdsController/PanelPause/Card/ButtonContinue"),
       expectInt("Shop : Goods", 70),
       advance(1),
       click(shop + "ButtonClose"),
       click("Canvas_Menu/ButtonExit"),
       advance(1),
       click("Canvas_Menu/ExitConfirmation/ButtonYes")});
  auto s = control(dir, "", c);
  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  ASSERT_EQ(s.answers.size(), c.size()) << s.process.out << "\n" << s.process.err;
  for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(s.answers[i]["ok"], true) << c[i] << " -> " << s.answers[i];
  EXPECT_EQ(s.answers.back()["quit"], true) << "the click quit: no video stood between the player and the quit";
}

}  // namespace
