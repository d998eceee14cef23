// The coin wallet: the day's video allowance decided on the network date, the reward for a watched
// video, the balance and its displays, the pause panel, and panels that live as long as the wallet.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_automation.h"
#include "game/coins/Shop.h"
#include "game/shell/GamePause.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/shop_screens.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::run;

// Serves `date` as the network date, or no date at all when it is null.
struct DateServer {
  hp::test::LoopbackServer server;
  explicit DateServer(const char* date) {
    server.setResponse(200,
                       date ? hp::test::LoopbackServer::Headers{{"Date", date}} : hp::test::LoopbackServer::Headers{});
    MultiSceneManager::DateSource s;
    s.url = server.url();
    s.timeouts = {500, 5000};
    MultiSceneManager::ConfigureDateSource(s);
  }
};

// Noon UTC keeps the local date the same in every time zone from UTC-11 to UTC+11.
constexpr const char* kMarch15 = "Fri, 15 Mar 2024 12:00:00 GMT";

struct WalletWorld {
  std::unique_ptr<hp::Engine> e;
  explicit WalletWorld(std::unique_ptr<hp::Prefs> prefs = nullptr) : e(hp::test::makeEngine(std::move(prefs))) {
    e->scenes().add("Entry", [](hp::Engine& en) { hp::scenes::buildWallet(en); });
    e->scenes().add("Menu", [](hp::Engine&) {});
  }
  Shop& start() {
    e->loadFirstScene("Entry");
    run(*e, 1);
    return *Shop::This();
  }
  hp::Prefs& prefs() { return e->prefs(); }
  hp::ui::WidgetState at(const char* path) { return hp::ui::inspect(*e, path); }
};

// The day check's own log lines (they are numbered), in order.
std::vector<std::string> dayCheckLines(std::uint64_t mark) {
  std::vector<std::string> out;
  for (auto& l : hp::Log::get().since(mark))
    if (l.level == hp::LogLevel::Warning && !l.text.empty() && std::isdigit((unsigned char)l.text[0]))
      out.push_back(l.text);
  return out;
}

struct DayCase {
  const char* name;
  int lastDay;                   // stored "SHOP_LAST_DAY"; 0: absent
  int lastDate;                  // stored full date of the last renewal; 0: absent (a store from before it was kept)
  std::optional<int> allowance;  // stored allowance
  const char* date;              // the network date; null: the request fails
  int wantAllowance;
  int wantLastDay;
  bool renewed;
  std::vector<std::string> lines;
};

class WalletDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(WalletDay, AllowanceRenewedOnlyOnANewLocalDate) {
  const DayCase& c = GetParam();
  DateServer date(c.date);
  WalletWorld w;
  if (c.lastDay) w.prefs().setInt("SHOP_LAST_DAY", c.lastDay);
  if (c.lastDate) w.prefs().setInt(Shop::lastDateKey, c.lastDate);
  if (c.allowance) w.prefs().setInt("Shop : WatchAdsAwailableCount", *c.allowance);
  auto mark = hp::Log::get().mark();
  Shop& shop = w.start();

  EXPECT_EQ(shop.WatchAdsAwailableCount(), c.wantAllowance);
  EXPECT_EQ(w.prefs().getInt("Shop : WatchAdsAwailableCount", 0), c.wantAllowance);
  EXPECT_EQ(w.prefs().getInt("SHOP_LAST_DAY", 0), c.wantLastDay);
  EXPECT_EQ(w.prefs().hasKey("Shop : LastDay"), c.renewed);
  if (c.renewed) {
    EXPECT_FALSE(w.prefs().getString("Shop : LastDay").empty());
    EXPECT_EQ(w.prefs().getInt(Shop::lastDateKey, 0), 20240315);
  }
  EXPECT_EQ(*w.at("Shop/PanelCoinShop/Card/WatchAdsAwailableCount").text, std::to_string(c.wantAllowance));
  EXPECT_EQ(shop.button_WatchAds->interactable(), c.wantAllowance > 0);
  EXPECT_EQ(shop.image_Arrow->gameObject().activeSelf(), c.wantAllowance > 0);
  EXPECT_EQ(dayCheckLines(mark), c.lines);
}

const std::vector<std::string> kSameDayLines{"0: 15", "1", "2: 15"};

INSTANTIATE_TEST_SUITE_P(
    Starts, WalletDay,
    ::testing::Values(
        DayCase{"FirstRunWithADate",
                0,
                0,
                std::nullopt,
                kMarch15,
                3,
                15,
                true,
                {"0: 0", "1", "2: 15", "4: lastDay == 0", "4.1: 15"}},
        DayCase{"SameDayKeepsWhatIsLeft", 15, 20240315, 1, kMarch15, 1, 15, false, kSameDayLines},
        DayCase{"AnotherDayRenewsToThree",
                14,
                20240314,
                0,
                kMarch15,
                3,
                15,
                true,
                {"0: 14", "1", "2: 15", "5: currentDay != lastDay", "5.1: 15"}},
        DayCase{"RenewalReplacesALargerCount",
                14,
                20240314,
                7,
                kMarch15,
                3,
                15,
                true,
                {"0: 14", "1", "2: 15", "5: currentDay != lastDay", "5.1: 15"}},
        DayCase{"SameDayNumberAMonthLaterIsANewDay",
                15,
                20240215,
                0,
                kMarch15,
                3,
                15,
                true,
                {"0: 15", "1", "2: 15", "5: currentDay != lastDay", "5.1: 15"}},
        DayCase{"StoreWithoutTheFullDateGoesByTheDayNumber", 15, 0, 2, kMarch15, 2, 15, false, kSameDayLines},
        DayCase{"NoDateNoRenewal", 14, 20240314, 1, nullptr, 1, 14, false, {"0: 14", "1", "3"}},
        DayCase{"FirstRunWithoutADateHasNoVideos", 0, 0, std::nullopt, nullptr, 0, 0, false, {"0: 0", "1", "3"}},
        DayCase{"ANegativeStoredAllowanceIsZero", 15, 20240315, -4, kMarch15, 0, 15, false, kSameDayLines}),
    [](const auto& info) { return std::string(info.param.name); });

// Launches on one store, each with the day's videos used up before the next: only a date later than
// the last renewal's renews them. A date before it (a clock set back, a lying date server) renews
// nothing, keeps the day keys and says so in one line.
TEST(Wallet, OnlyALaterDateRenewsTheAllowance) {
  struct Launch {
    const char* date;
    bool renewed;
    bool earlier;  // before the last renewal's date
    int lastDate;  // the last renewal's date after this launch
  };
  const Launch launches[] = {
      {kMarch15, true, false, 20240315},
      {"Thu, 15 Mar 1990 12:00:00 GMT", false, true, 20240315},
      {kMarch15, false, false, 20240315},
      {"Fri, 31 Dec 9999 12:00:00 GMT", false, false, 20240315},  // not believed: no date at all
      {kMarch15, false, false, 20240315},
  };
  hp::test::TempDir dir;
  for (const Launch& l : launches) {
    SCOPED_TRACE(l.date);
    DateServer date(l.date);
    auto opened = hp::Prefs::open(dir / "settings.db");
    ASSERT_TRUE(opened.prefs) << opened.error;
    WalletWorld w(std::move(opened.prefs));
    auto mark = hp::Log::get().mark();
    Shop& shop = w.start();
    EXPECT_EQ(shop.WatchAdsAwailableCount(), l.renewed ? 3 : 0);
    EXPECT_EQ(w.prefs().getInt(Shop::lastDateKey, 0), l.lastDate);
    EXPECT_EQ(w.prefs().getInt("SHOP_LAST_DAY", 0), l.lastDate % 100);
    EXPECT_EQ(hp::Log::get().count("is before the last day counted", mark), l.earlier ? 1u : 0u);
    w.prefs().setInt(Shop::watchAdsAwailableCountKey, 0);  // the day's videos watched
    ASSERT_TRUE(w.prefs().save());
  }
}

TEST(Wallet, EachWatchedVideoPays20UntilTheAllowanceIsUsedUp) {
  DateServer date(kMarch15);
  WalletWorld w;
  Shop& shop = w.start();
  int announced = 0;
  shop.goodsChanged.subscribe([&] { ++announced; });
  for (int video = 1; video <= 3; ++video) {
    shop._WatchAds();
    EXPECT_EQ(shop.Goods(), 20 * video);
    EXPECT_EQ(w.prefs().getInt("Shop : Goods", -1), 20 * video);
    EXPECT_EQ(shop.WatchAdsAwailableCount(), 3 - video);
    EXPECT_EQ(*w.at("Shop/PanelCoinShop/Card/WatchAdsAwailableCount").text, std::to_string(3 - video));
  }
  EXPECT_EQ(announced, 3);
  EXPECT_FALSE(shop.button_WatchAds->interactable());
  EXPECT_FALSE(shop.image_Arrow->gameObject().activeSelf());

  // A reward that arrives with nothing left today pays nothing and leaves the allowance at 0.
  auto mark = hp::Log::get().mark();
  shop._WatchAds();
  EXPECT_EQ(shop.Goods(), 60);
  EXPECT_EQ(shop.WatchAdsAwailableCount(), 0);
  EXPECT_EQ(announced, 3);
  EXPECT_TRUE(hp::Log::get().contains("no videos left today", mark));
}

TEST(Wallet, WatchButtonWithoutAnAdControllerSaysNoVideoAndChangesNothing) {
  DateServer date(kMarch15);
  WalletWorld w;
  w.prefs().setInt("Shop : Goods", 40);
  Shop& shop = w.start();
  shop.UA_Open();
  run(*w.e, 1);
  ASSERT_TRUE(hp::ui::click(*w.e, "Shop/PanelCoinShop/Card/ButtonWatchAds"));
  run(*w.e, 1);
  EXPECT_TRUE(w.at("Shop/PanelError").active);
  EXPECT_EQ(*w.at("Shop/PanelError/Card/Message").text, "No video available right now");
  EXPECT_EQ(shop.Goods(), 40);
  EXPECT_EQ(shop.WatchAdsAwailableCount(), 3);

  ASSERT_TRUE(hp::ui::click(*w.e, "Shop/PanelError/Card/ButtonOk"));
  run(*w.e, 1);
  EXPECT_FALSE(w.at("Shop/PanelError").active);
  EXPECT_FALSE(w.at("Shop/PanelCoinShop").active);
}

TEST(Wallet, WatchButtonWithNoVideosLeftDoesNothing) {
  DateServer date(nullptr);
  WalletWorld w;
  Shop& shop = w.start();
  shop.UA_Open();
  run(*w.e, 1);
  auto r = hp::ui::click(*w.e, "Shop/PanelCoinShop/Card/ButtonWatchAds");
  EXPECT_FALSE(r);
  EXPECT_NE(r.reason.find("not interactable"), std::string::npos) << r.reason;
  shop.UA_GetForWatchAds();
  EXPECT_FALSE(w.at("Shop/PanelError").active);
}

TEST(Wallet, BalanceTextAndVideoBadgeFollowTheWallet) {
  DateServer date(kMarch15);
  WalletWorld w;
  w.prefs().setInt("Shop : Goods", -50);  // an edited store is shown as it is
  Shop& shop = w.start();
  shop.UA_Open();
  run(*w.e, 2);
  EXPECT_EQ(*w.at("Shop/PanelCoinShop/Card/Balance/Coins").text, "-50");
  EXPECT_TRUE(w.at("Shop/PanelCoinShop/Card/FreeCoins").active);
  shop.Goods(75);
  EXPECT_TRUE(w.prefs().dirty()) << "the balance is committed with the frame, not saved on its own";
  run(*w.e, 1);
  EXPECT_FALSE(w.prefs().dirty());
  EXPECT_EQ(*w.at("Shop/PanelCoinShop/Card/Balance/Coins").text, "75");
  for (int i = 0; i < 3; ++i) shop._WatchAds();
  run(*w.e, 1);
  EXPECT_EQ(*w.at("Shop/PanelCoinShop/Card/Balance/Coins").text, "135");
  EXPECT_FALSE(w.at("Shop/PanelCoinShop/Card/FreeCoins").active);
}

struct AddCase {
  int start, add, want;
};
class WalletAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(WalletAdd, AddingStopsAtTheEndsOfTheRange) {
  DateServer date(nullptr);
  WalletWorld w;
  w.prefs().setInt("Shop : Goods", GetParam().start);
  Shop& shop = w.start();
  shop.MY_AddGoods(GetParam().add);
  EXPECT_EQ(shop.Goods(), GetParam().want);
  EXPECT_EQ(w.prefs().getInt("Shop : Goods", 0), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Balances, WalletAdd,
                         ::testing::Values(AddCase{0, 20, 20}, AddCase{-50, 20, -30}, AddCase{INT_MAX - 5, 20, INT_MAX},
                                           AddCase{INT_MIN + 3, -10, INT_MIN}));

TEST(Wallet, AVideoOnAnAbsurdBalanceDoesNotWrapAround) {
  DateServer date(kMarch15);
  WalletWorld w;
  w.prefs().setInt("Shop : Goods", INT_MAX - 5);
  Shop& shop = w.start();
  shop._WatchAds();
  EXPECT_EQ(shop.Goods(), INT_MAX);
  EXPECT_EQ(shop.WatchAdsAwailableCount(), 2);
}

struct PauseCase {
  const char* name;
  float scaleBefore;
  bool mutedBefore;
  int pauses;  // pause calls before the one resume
};
class WalletPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(WalletPause, ResumeGivesBackTheScaleAndTheSoundOfBeforeThePause) {
  const PauseCase& c = GetParam();
  DateServer date(nullptr);
  WalletWorld w;
  Shop& shop = w.start();
  auto& audio = w.e->system<hp::AudioSystem>();
  w.e->time().timeScale = c.scaleBefore;
  audio.setListenerPaused(c.mutedBefore);
  for (int i = 0; i < c.pauses; ++i) shop.MY_GamePause(true);
  EXPECT_EQ(w.e->time().timeScale, 0);
  EXPECT_TRUE(audio.listenerPaused());
  run(*w.e, 1);
  EXPECT_TRUE(w.at("Shop/PanelPause").active);
  ASSERT_TRUE(hp::ui::click(*w.e, "Shop/PanelPause/Card/ButtonContinue"));
  run(*w.e, 1);
  EXPECT_EQ(w.e->time().timeScale, c.scaleBefore);
  EXPECT_EQ(audio.listenerPaused(), c.mutedBefore);
  EXPECT_FALSE(w.at("Shop/PanelPause").active);
}

INSTANTIATE_TEST_SUITE_P(Pauses, WalletPause,
                         ::testing::Values(PauseCase{"SpeedModeTwo", 2, false, 1},
                                           PauseCase{"PausedTwice", 2, false, 2},
                                           PauseCase{"SoundOffStaysOff", 1, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the shared pause rule a resume gives back only a pause of the wallet's own: without one, a
// game at its speed mode keeps it and a game frozen by somebody else stays frozen.
TEST(Wallet, ResumeWithoutAPauseOfItsOwnChangesNothing) {
  struct Case {
    const char* name;
    bool otherPause;
    float scale;
  };
  for (Case c : {Case{"running at speed 2", false, 2}, Case{"under another pause", true, 0}}) {
    SCOPED_TRACE(c.name);
    DateServer date(nullptr);
    WalletWorld w;
    Shop& shop = w.start();
    auto& audio = w.e->system<hp::AudioSystem>();
    audio.setListenerPaused(true);
    w.e->time().timeScale = 2;
    if (c.otherPause) w.e->system<GamePause>().hold("ShopWindow");
    shop.MY_GamePause(false);
    EXPECT_EQ(w.e->time().timeScale, c.scale);
    EXPECT_TRUE(audio.listenerPaused());
    EXPECT_FALSE(w.at("Shop/PanelPause").active);
  }
}

TEST(Wallet, PanelsLiveAsLongAsTheWalletAndDrawOverEveryScene) {
  DateServer date(nullptr);
  WalletWorld w;
  Shop& shop = w.start();
  w.e->scenes().loadScene("Menu");
  run(*w.e, 1);
  ASSERT_EQ(Shop::This(), &shop);
  shop.UA_Open();
  run(*w.e, 1);
  EXPECT_TRUE(w.at("Shop/PanelCoinShop").active);
  EXPECT_EQ(w.e->find("Shop")->getComponent<hp::ui::Canvas>()->sortOrder, hp::scenes::kWalletSortOrder);

  // A second wallet, as when the first scene is loaded again, removes itself with all its panels.
  w.e->scenes().loadScene("Entry");
  run(*w.e, 2);
  EXPECT_EQ(Shop::This(), &shop);
  int wallets = 0;
  for (auto* root : w.e->roots()) wallets += root->name() == "Shop";
  EXPECT_EQ(wallets, 1);
}

}  // namespace
