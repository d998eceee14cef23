// The service's two screens over every scene: the 17 achievements locked or unlocked, the 5
// leaderboards with the best and latest scores, a close button, and gone at a scene load.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_automation.h"
#include "scenes/shop_screens.h"
#include "scenes/ui_kit.h"
#include "tests/game/services_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::ServicesWorld;

// Object paths from the controller's root down to each panel. The tests append "/Card/..." to
// reach titles, rows and buttons, so a renamed object in the scene has to be renamed here too.
const std::string kAchievements = "GameServices_Controller/PanelAchievements";
const std::string kLeaderboards = "GameServices_Controller/PanelLeaderboards";

// No network date: no day is counted. Served before the launch.
struct NoDate {
  hp::test::DateServer dates;
};

// NoDate comes first in the base list because bases are built in that order: the date server is up
// before ServicesWorld starts the game, and it is destroyed only after the game has gone.
struct ScreensWorld : NoDate, ServicesWorld {
  ScreensWorld() : ServicesWorld({}) {}

  bool shown(const std::string& path) { return hp::ui::inspect(*e, path).active; }
  // A missing object fails the test but still returns "", so the test carries on. An object that
  // exists without text also gives "", which is why expecting "" still proves the object is there.
  std::string text(const std::string& path) {
    auto s = hp::ui::inspect(*e, path);
    EXPECT_TRUE(s.found) << path;
    return s.text.value_or("");
  }
  // Runs one frame after the click so that its effect can be checked on the next line. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void click(const std::string& path) {
    auto r = hp::ui::click(*e, path);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    hp::test::run(*e, 1);
  }
};

TEST(ServicesScreens, TheAchievementsScreenListsEveryAchievementLockedOrUnlocked) {
  ScreensWorld w;
  w.controller().MY_Win_Easy();
  w.settle();
  w.controller().MY_OpenAchivments();
  ASSERT_TRUE(w.shown(kAchievements));
  EXPECT_FALSE(w.shown(kLeaderboards));
  EXPECT_EQ(w.text(kAchievements + "/Card/Title"), "ACHIEVEMENTS");
  // Two, because the controller sends the first-launch achievement by itself at start, beside the
  // easy win sent above.
  EXPECT_EQ(w.text(kAchievements + "/Card/UnlockedCount"), "2 of 17 unlocked");
  const auto& catalog = w.service().catalog();
  for (int i = 0; i < GameServices_Controller::kAchievementCount; ++i) {
    // The same index picks the row name and the catalog entry, so the enum and the catalog must
    // keep the same order.
    std::string row = kAchievements + "/Card/" + GameServices_Controller::Name(GameServices_Controller::ServiceAchievement(i));
    SCOPED_TRACE(row);
    EXPECT_EQ(w.text(row + "/Name"), catalog.achievements[std::size_t(i)].name);
    EXPECT_EQ(w.text(row + "/Description"), catalog.achievements[std::size_t(i)].description);
    bool unlocked = i == GameServices_Controller::FIRST_LAUNCH || i == GameServices_Controller::WIN_EASY;
    // The unlock time can't be known beforehand, so the expected text is built from the time the
    // service stored. The optional is dereferenced only for the two unlocked entries.
    std::string expected =
        unlocked ? GameServices_Screens::UnlockedText(*w.service().unlockedAt(catalog.achievements[std::size_t(i)].id))
                 : "LOCKED";
    EXPECT_EQ(w.text(row + "/State"), expected);
    auto* badge = w.e->find(row + "/Badge")->getComponent<hp::ui::Image>();
    // A locked badge is as opaque as an unlocked one; the state shows in its colour, not by
    // fading.
    EXPECT_EQ(badge->color.a, 1.0f);
    EXPECT_EQ(badge->color.r, (unlocked ? hp::scenes::kit::palette::accent : hp::scenes::kit::palette::muted).r);
  }
  w.click(kAchievements + "/Card/ButtonClose");
  EXPECT_FALSE(w.shown(kAchievements));
}

TEST(ServicesScreens, TheLeaderboardsScreenShowsTheBestAndTheLatestScores) {
  ScreensWorld w;
  // Seconds, sent out of order so that best and latest differ: the lowest, 75, reads 01:15, while
  // the latest run newest first as 130, 75, 95, or 02:10, 01:15, 01:35.
  for (long long t : {95, 75, 130}) w.controller().MY_Leaderboard_TimeEasy(t);
  w.controller().MY_Leaderboard_NumberOfLaunches(12);
  w.settle();
  w.controller().MY_OpenLeaderboard();
  ASSERT_TRUE(w.shown(kLeaderboards));
  EXPECT_FALSE(w.shown(kAchievements));
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Easy/Name"), "Fastest Catch: Easy");
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Easy/Best"), "Best: 01:15");
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Easy/Recent"), "Latest: 02:10, 01:15, 01:35");
  EXPECT_EQ(w.text(kLeaderboards + "/Card/Number_Of_Launches/Best"), "Best: 12");
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Hard/Best"), "No score yet");
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Hard/Recent"), "");

  // Opened again, it shows what came since.
  w.click(kLeaderboards + "/Card/ButtonClose");
  EXPECT_FALSE(w.shown(kLeaderboards));
  w.controller().MY_Leaderboard_TimeHard(61);
  w.settle();
  w.controller().MY_OpenLeaderboard();
  EXPECT_EQ(w.text(kLeaderboards + "/Card/BestTime_Hard/Best"), "Best: 01:01");
}

TEST(ServicesScreens, TheScreensDrawOverTheWalletAndCloseAtASceneLoad) {
  ScreensWorld w;
  auto* canvas = w.e->find("GameServices_Controller")->getComponent<hp::ui::Canvas>();
  // The canvas sits on the controller's own object and both panels are below it, so this one
  // comparison covers both screens.
  EXPECT_GT(canvas->sortOrder, hp::scenes::kWalletSortOrder);
  w.controller().MY_OpenAchivments();
  ASSERT_TRUE(w.shown(kAchievements));
  w.e->scenes().loadScene("Menu");
  hp::test::run(*w.e, 2);
  EXPECT_EQ(w.e->scenes().activeScene().name, "Menu");
  EXPECT_FALSE(w.shown(kAchievements));
  w.controller().MY_OpenLeaderboard();  // the controller lives on with its screens
  EXPECT_TRUE(w.shown(kLeaderboards));
}

TEST(ServicesScreens, ScoresReadAsTimesOrCounts) {
  hp::gameservices::Leaderboard time, count;
  time.format = hp::gameservices::ScoreFormat::Time;
  count.format = hp::gameservices::ScoreFormat::Count;
  EXPECT_EQ(GameServices_Screens::ScoreText(time, 5), "00:05");
  // Minutes are not carried into hours: 6000 / 60 gives 100 minutes and 0 seconds.
  EXPECT_EQ(GameServices_Screens::ScoreText(time, 6000), "100:00");
  EXPECT_EQ(GameServices_Screens::ScoreText(time, -3), "-3");  // not a time any screen would make
  EXPECT_EQ(GameServices_Screens::ScoreText(count, 75), "75");
}

}  // namespace
