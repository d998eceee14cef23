// The controller in the real game: registered in "Entry", reached by the results screen and the
// menu, and keeping what they reported across a restart.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_automation.h"
#include "game/results/Finish.h"
#include "scenes/registry.h"
#include "tests/game/services_world.h"
#include "tests/support/temp_dir.h"

namespace {

using Controller = GameServices_Controller;

// The whole game on a data directory, past the news and the welcome gift, in "Menu".
struct Game {
  // Owned through a pointer because the constructor has to open and seed the preferences before an
  // engine can be built from them.
  std::unique_ptr<hp::Engine> e;
  // Taken as a member initialiser, so it precedes the constructor body and the sign-in lines of
  // this launch fall after it.
  std::uint64_t mark = hp::Log::get().mark();

  // Opens the settings in the given directory and seeds the two flags before the engine exists,
  // since "Entry" would otherwise lead to the news or the gift instead of "Menu". The check on the
  // active scene catches a launch that was diverted. A second Game on the same directory finds the
  // first one's data.
  Game(const std::filesystem::path& dir, const std::string& dateUrl) {
    auto r = hp::Prefs::open(dir / "settings.db");
    EXPECT_TRUE(r.prefs) << r.error;
    r.prefs->setInt("0.1.0", 1);  // the news of this version were read
    r.prefs->setInt("BonusesSystem_Controller - _Gift_50_Coins", 1);
    e = std::make_unique<hp::Engine>(hp::EnginePaths{HP_SOURCE_DIR "/data", dir}, std::move(r.prefs));
    e->system<hp::ui::UiSystem>().setScreenSize(1920, 1080);
    hp::scenes::registerGame(*e, {false, dateUrl});
    e->loadFirstScene("Entry");
    hp::test::run(*e, 6);
    EXPECT_EQ(e->scenes().activeScene().name, "Menu");
  }
  // The shutdown at the end of a scope matters for the restart test: the first launch must be over
  // before another opens the same directory.
  ~Game() { e->shutdown(); }

  // A game that just ended: the result as the director writes it, then the results screen for as
  // long as it takes to report everything.
  void finish(int difficulty, bool won, int seconds, int notebooks) {
    // The results screen reads its input from preferences, so all four keys must be written before
    // "Finish" is loaded.
    auto& p = e->prefs();
    p.setInt(MultiSceneManager::difficultyKey, difficulty);
    p.setInt(Finish::isWinKey, won ? 1 : 0);
    p.setInt(Finish::timeKey, seconds);
    p.setInt(Finish::bookCountKey, notebooks);
    e->scenes().loadScene("Finish");
    // Counted in game seconds rather than frames, because the screen spreads its reports over
    // time.
    hp::test::runFor(*e, 3.5);
  }
  void click(const std::string& path) {
    auto r = hp::ui::click(*e, path);
    // ASSERT_TRUE returns from this helper only. A failed click is recorded, yet the calling test
    // goes on to its next line.
    ASSERT_TRUE(r) << path << ": " << r.reason;
    hp::test::run(*e, 1);
  }
  // The fallback makes an element without text fail its comparison visibly instead of reading an
  // empty optional.
  std::string text(const std::string& path) { return hp::ui::inspect(*e, path).text.value_or("<none>"); }
};

const std::string kAchievements = "GameServices_Controller/PanelAchievements/Card/";
const std::string kLeaderboards = "GameServices_Controller/PanelLeaderboards/Card/";

// Follows one win from the results screen through the log and both panels, then starts the game
// again on the same directory to show that the panels are filled from stored data.
TEST(ServicesWiring, AWinOnEasyIsReportedAndListedAfterARestart) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  // Declared outside the block so that the exact text of the first launch can be compared after
  // the restart.
  std::string unlocked;
  {
    Game g(dir.path(), dates.server.url());
    ASSERT_TRUE(Controller::This());
    EXPECT_TRUE(Controller::This()->IsSignedIn());
    g.finish(0, true, 25, 3);
    auto lines = hp::test::controllerLines(g.mark);
    for (const char* expected : {"Submit Achievement: Notebooks_3", "Submit Achievement: Seconds_30_Easy",
                                 "Submit Score: 25 to leaderboard BestTime_Easy", "Submit Achievement: WinEasy"})
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // The submit lines above only prove that requests were made; this proves that none was
    // answered with a failure.
    EXPECT_EQ(hp::Log::get().count("failed to submit", g.mark), 0u);

    g.click("Canvas_Finish/PanelMenu/ButtonAchievements");
    unlocked = g.text(kAchievements + "WinEasy/State");
    // rfind with position 0 is a prefix test. The rest of the text varies, so only its beginning
    // is fixed here.
    EXPECT_EQ(unlocked.rfind("Unlocked ", 0), 0u) << unlocked;
    g.click(kAchievements + "ButtonClose");
    g.click("Canvas_Finish/PanelMenu/ButtonLeaderboard");
    EXPECT_EQ(g.text(kLeaderboards + "BestTime_Easy/Best"), "Best: 00:25");
  }

  // Moves the network date from 10 to 11 March and configures the date source anew, which has to
  // happen before the second launch asks for it.
  dates.serve(hp::test::httpDate(2025, 3, 11));
  Game again(dir.path(), dates.server.url());
  again.click("Canvas_Menu/Main/BottomRow/ButtonAchievements");
  // Comparing the whole text, not just the prefix, shows that the restart kept the original unlock
  // and did not grant it again.
  EXPECT_EQ(again.text(kAchievements + "WinEasy/State"), unlocked);
  EXPECT_EQ(again.text(kAchievements + "Seconds_30_Easy/State").rfind("Unlocked ", 0), 0u);
  EXPECT_EQ(again.text(kAchievements + "Hello_Again/State").rfind("Unlocked ", 0), 0u);  // the next day
  EXPECT_EQ(again.text(kAchievements + "WinHard/State"), "LOCKED");
  // The total also guards against extra unlocks: an achievement granted by mistake would change
  // the 5 even if no line here names it.
  EXPECT_EQ(again.text(kAchievements + "UnlockedCount"), "5 of 17 unlocked");
  again.click(kAchievements + "ButtonClose");
  again.click("Canvas_Menu/Main/BottomRow/ButtonLeaderboard");
  EXPECT_EQ(again.text(kLeaderboards + "BestTime_Easy/Best"), "Best: 00:25");
  // Two launches on two different dates give 2 on both boards, so each launch was counted once.
  EXPECT_EQ(again.text(kLeaderboards + "Number_Of_Launches/Best"), "Best: 2");
  EXPECT_EQ(again.text(kLeaderboards + "Daily_Game_Launches/Best"), "Best: 2");
}

TEST(ServicesWiring, OfflineTheResultsScreenAndTheMenuReachNothing) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  auto r = hp::Prefs::open(dir / "settings.db");
  ASSERT_TRUE(r.prefs);
  r.prefs->setInt("0.1.0", 1);
  r.prefs->setInt("BonusesSystem_Controller - _Gift_50_Coins", 1);
  hp::Engine e(hp::EnginePaths{HP_SOURCE_DIR "/data", dir.path()}, std::move(r.prefs));
  e.system<hp::ui::UiSystem>().setScreenSize(1920, 1080);
  auto mark = hp::Log::get().mark();
  // The third field switches the service off, while the date server still answers. Only the
  // service is offline here, not the date check.
  hp::scenes::registerGame(e, {false, dates.server.url(), hp::gameservices::Availability::Offline});
  e.loadFirstScene("Entry");
  hp::test::run(e, 6);
  ASSERT_TRUE(hp::ui::click(e, "Canvas_Menu/Main/BottomRow/ButtonAchievements"));
  hp::test::run(e, 2);
  // The click itself succeeds, as the button is still there; what must not happen is the panel
  // opening.
  EXPECT_FALSE(hp::ui::inspect(e, "GameServices_Controller/PanelAchievements").active);
  // Comparing the full list proves that nothing was submitted after the refused sign-in, not
  // merely that the refusal was logged.
  EXPECT_EQ(hp::test::controllerLines(mark), std::vector<std::string>{"Login success: False"});
  e.shutdown();
}

}  // namespace
