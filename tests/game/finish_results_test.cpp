// The results screen after a win and after a loss: panels on their schedule, the texts, the best
// time per difficulty (only a win sets it), the achievements (win flags kept only once they went
// through) and the way back to the menu. What it reports goes through the real game-services
// controller to the local service in a temp data directory, signed in or offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "game/results/Canvas_Finish.h"
#include "game/results/Finish.h"
#include "tests/game/screens_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::controllerLines;
using hp::test::ScreensWorld;
using hp::test::Services;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;
using Bests = std::map<std::string, long long>;

// Indexed by difficulty (0 easy, 1 normal, 2 hard) in step with kBoards, since the best-time test
// uses one number for both: difficulty 2 reads "Best Time - Hard" here and expects its score on
// "BestTime_Hard". Reordering one array means reordering the other.
const char* kBestKeys[] = {"Best Time - Easy", "Best Time - Normal", "Best Time - Hard"};
const char* kBoards[] = {"BestTime_Easy", "BestTime_Normal", "BestTime_Hard"};
// Log text that marks a new best time. newBestLines compares it letter for letter, so it has to
// change together with the text the results screen logs.
constexpr const char* kNewBest = "ОТПРАВИТЬ ДОСТИЖЕНИЕ В ЛИДЕРБОРД";
constexpr const char* kAchievementKept = "Submit achievement result: True message:Success";
constexpr const char* kScoreKept = "Submit score result: True message:Success";

// The tests name just the fields they vary and leave the rest at these defaults. Designated
// initializers must follow the declaration order, so moving a field here breaks the calls that
// name it.
struct Result {
  bool win = true;
  int time = 100;
  int difficulty = 1;
  int books = 0;
  int speedMode = 1;
  bool night = false;
};

// What the game director writes before it loads "Finish", with the settings the game was played at.
void finishGame(ScreensWorld& w, const Result& r) {
  // Each call overwrites all six keys, so a second result in the same world keeps nothing of the
  // first, while stored best times and achievement flags stay as they were. The writes come before
  // the load because the screen takes its result from these keys.
  auto& p = w.prefs();
  p.setInt("Game Result - Is Win", r.win ? 1 : 0);
  p.setInt("Game Result - Time", r.time);
  p.setInt("Game Result - Book Count", r.books);
  p.setInt("Game Settings - Difficulty", r.difficulty);
  p.setInt("Game Settings - SpeedMode", r.speedMode);
  p.setInt("Game Settings - Night Mode", r.night ? 1 : 0);
  w.load("Finish");
}

// The screens on a data directory of their own (made before the world, removed after it), with the
// real controller in "Entry".
struct DataDir {
  hp::test::TempDir dir;
};
// Bases are constructed in the order listed and destroyed in reverse, so DataDir has to stay
// first: dir must exist when the store path is built from it, and must outlast the world that uses
// that store. As an ordinary member it would be constructed after ScreensWorld, too late for this.
struct ServicesScreens : DataDir, ScreensWorld {
  explicit ServicesScreens(Services services = Services::Online) : ScreensWorld(dir / "settings.db", services) {}
};

std::string text(ScreensWorld& w, const char* path) { return w.text(std::string("Canvas_Finish/") + path).text; }

// Counts the matches instead of just looking for one, so a new best announced twice fails as well.
// Both level and text must match, and the mark leaves out whatever was logged before the visit.
std::size_t newBestLines(std::uint64_t mark) {
  std::size_t n = 0;
  for (auto& line : hp::Log::get().since(mark)) n += line.level == hp::LogLevel::Error && line.text == kNewBest;
  return n;
}

TEST(FinishScreen, AWinShowsItsPanelAndTextsThenTheMenuAndTheResultOnScheduleAndLeadsBack) {
  ScreensWorld w;
  // Set away from 1 before the load, so the check after it shows that entering the results puts
  // the scale back.
  w.e->time().timeScale = 2;  // a speed-mode game ended
  finishGame(w, {.win = true, .time = 75, .difficulty = 0});
  EXPECT_EQ(w.e->time().timeScale, 1);
  EXPECT_TRUE(w.shown("Canvas_Finish/PanelWin"));
  EXPECT_FALSE(w.shown("Canvas_Finish/PanelLose"));
  EXPECT_EQ(text(w, "PanelResult/Difficulty"), "EASY");
  EXPECT_EQ(text(w, "PanelResult/DifficultyInfo"), "Difficulty is \"easy\"");
  EXPECT_EQ(text(w, "PanelResult/Time/Value"), "01:15");
  EXPECT_EQ(text(w, "PanelResult/BestTime/Value"), "01:15");
  EXPECT_FALSE(w.shown("Canvas_Finish/PanelMenu"));
  // The waits add up: the menu panel is still hidden at about 2.2 s and shown at 2.35 s, and the
  // result panel follows by 3.05 s. The texts of the result panel are already filled in while it
  // is hidden, which is why they can be checked before any wait.
  w.wait(2.2);
  EXPECT_FALSE(w.shown("Canvas_Finish/PanelMenu"));
  w.wait(0.15);
  EXPECT_TRUE(w.shown("Canvas_Finish/PanelMenu"));
  EXPECT_FALSE(w.shown("Canvas_Finish/PanelResult"));
  w.wait(0.7);
  EXPECT_TRUE(w.shown("Canvas_Finish/PanelResult"));
  w.click("Canvas_Finish/PanelMenu/ButtonMenu");
  w.wait(0.1);
  EXPECT_EQ(w.scene(), "Menu");
}

TEST(FinishScreen, ALossShowsItsPanelAndTheBestTimeAsItStandsAndEarnsNothing) {
  // The loss takes 20 s, which would beat the stored 100 s and is also within the 50 s limit on
  // normal. Treating it like a win would therefore change the best time or send a time
  // achievement, and one of the checks would fail.
  for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{100}}) {
    SCOPED_TRACE(stored ? "a best time stored" : "no best time yet");
    ServicesScreens w;
    if (stored) w.prefs().setInt("Best Time - Normal", *stored);
    auto mark = hp::Log::get().mark();
    finishGame(w, {.win = false, .time = 20, .difficulty = 1, .books = 3});
    EXPECT_TRUE(w.shown("Canvas_Finish/PanelLose"));
    EXPECT_FALSE(w.shown("Canvas_Finish/PanelWin"));
    EXPECT_EQ(text(w, "PanelResult/Time/Value"), "00:20");
    EXPECT_EQ(text(w, "PanelResult/BestTime/Value"), stored ? "01:40" : "--:--");
    EXPECT_EQ(w.prefs().hasKey("Best Time - Normal"), stored.has_value());
    EXPECT_EQ(w.prefs().getInt("Best Time - Normal", -1), stored.value_or(-1));
    EXPECT_EQ(newBestLines(mark), 0u);
    // Runs past the whole panel schedule, so that a report sent late would still be in the lines
    // compared next.
    w.wait(3.5);
    // The notebook achievement does not depend on the outcome; nothing else is sent for a loss.
    EXPECT_EQ(controllerLines(mark), (Lines{"Submit Achievement: Notebooks_3", kAchievementKept}));
    EXPECT_EQ(w.unlocked(), (Names{"FirstLaunch", "Notebooks_3"}));
    EXPECT_TRUE(w.bests().empty());
    EXPECT_FALSE(w.prefs().hasKey("Achievements - Win Normal"));
  }
}

TEST(FinishScreen, MissingResultKeysReadAsALostGameOfNoTimeThatSetsNoBestTime) {
  ScreensWorld w;
  // Loads the scene directly, without finishGame, so no result key exists. Reading that as a loss
  // matters: a win with the default time of 0 would store a best time that no real game could
  // beat.
  w.load("Finish");
  EXPECT_TRUE(w.shown("Canvas_Finish/PanelLose"));
  EXPECT_EQ(text(w, "PanelResult/Time/Value"), "00:00");
  EXPECT_EQ(text(w, "PanelResult/BestTime/Value"), "--:--");
  EXPECT_FALSE(w.prefs().hasKey("Best Time - Normal"));
}

// A case with no stored time must have kept set to true, because the test reads *stored whenever
// kept is false.
struct BestCase {
  const char* name;
  int difficulty;
  std::optional<int> stored;
  int time;
  bool kept;  // the time becomes the best time
};
// The first three rows store a first time under each difficulty's key. The others sit around the
// comparison: 89 replaces 90, but 90 against 90 does not, so only a strictly lower time counts.
const BestCase kBestCases[] = {
    {"first game on easy", 0, {}, 40, true},
    {"first game on normal", 1, {}, 300, true},
    {"first game on hard", 2, {}, 7000, true},
    {"better", 1, 90, 89, true},
    {"equal", 2, 90, 90, false},
    {"worse", 0, 90, 91, false},
};

TEST(FinishScreen, AWonGamesTimeIsKeptOnlyWhenBetterUnderItsDifficultysKeyAndSubmittedWhenSignedIn) {
  for (Services services : {Services::Online, Services::Offline})
    for (const BestCase& c : kBestCases) {
      SCOPED_TRACE(std::string(c.name) + (services == Services::Online ? ", signed in" : ", offline"));
      ServicesScreens w(services);
      // The values 5000, 5001 and 5002 differ from each other and from the played times, so a
      // write under the wrong difficulty's key shows up in the last loop. The played difficulty's
      // own value is then replaced or deleted.
      for (int d = 0; d < 3; ++d) w.prefs().setInt(kBestKeys[d], 5000 + d);  // the other difficulties' bests
      if (c.stored)
        w.prefs().setInt(kBestKeys[c.difficulty], *c.stored);
      else
        w.prefs().deleteKey(kBestKeys[c.difficulty]);
      auto mark = hp::Log::get().mark();
      finishGame(w, {.win = true, .time = c.time, .difficulty = c.difficulty});
      w.wait(0.1);  // the service's answer
      int best = c.kept ? c.time : *c.stored;
      EXPECT_EQ(w.prefs().getInt(kBestKeys[c.difficulty], -1), best);
      EXPECT_EQ(text(w, "PanelResult/BestTime/Value"), Canvas_Finish::_TimeRender(best));
      EXPECT_EQ(newBestLines(mark), c.kept ? 1u : 0u);
      bool submitted = c.kept && services == Services::Online;
      std::string board = kBoards[c.difficulty];
      Lines sent{"Submit Score: " + std::to_string(c.time) + " to leaderboard " + board, kScoreKept};
      // The whole list is compared, so nothing but the score may be sent. That holds because each
      // time in the table is above its difficulty's achievement limit (30, 50 or 60 s), and the
      // win achievements are not yet reported 0.1 s after the load. For "better" the first line is
      // "Submit Score: 89 to leaderboard BestTime_Normal".
      EXPECT_EQ(controllerLines(mark), submitted ? sent : Lines{});
      EXPECT_EQ(w.bests(), (submitted ? Bests{{board, c.time}} : Bests{}));
      for (int d = 0; d < 3; ++d) {
        if (d != c.difficulty) {
          EXPECT_EQ(w.prefs().getInt(kBestKeys[d], -1), 5000 + d);
        }
      }
    }
}

TEST(FinishScreen, TimeAchievementsAtTheLimitOfEachDifficultyForWinsOnly) {
  struct Case {
    int difficulty, time;
    bool win;
    const char* expected;  // null: none
  };
  // Each limit is inclusive: 30 s on easy earns the achievement and 31 s does not, likewise 50 and
  // 51 on normal, 60 and 61 on hard. The last two rows are well within their limits but lost, so
  // the outcome alone rules them out.
  const Case cases[] = {{0, 30, true, "Seconds_30_Easy"},
                        {0, 31, true, nullptr},
                        {1, 50, true, "Seconds_50_Normal"},
                        {1, 51, true, nullptr},
                        {2, 60, true, "Seconds_60_Hard"},
                        {2, 61, true, nullptr},
                        {0, 10, false, nullptr},
                        {2, 0, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.difficulty) + " in " + std::to_string(c.time) + (c.win ? " won" : " lost"));
    ServicesScreens w;
    auto mark = hp::Log::get().mark();
    finishGame(w, {.win = c.win, .time = c.time, .difficulty = c.difficulty});
    w.wait(0.1);
    Lines lines = controllerLines(mark);
    // Wins here also send a best score, so only the lines that begin with the time achievement's
    // prefix are counted; rfind with position 0 tests for a prefix.
    std::size_t sent = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("Submit Achievement: Seconds_", 0) == 0;
    });
    EXPECT_EQ(sent, c.expected ? 1u : 0u);
    Names unlocked = w.unlocked();
    std::erase_if(unlocked, [](const std::string& name) { return name.rfind("Seconds_", 0) != 0; });
    EXPECT_EQ(unlocked, c.expected ? Names{c.expected} : Names{});
  }
}

TEST(FinishScreen, NotebookAchievementsForTwoToSevenNotebooks) {
  // Covers both edges of the range from each side: 1 and 2, 7 and 8. The games are lost, so no
  // score or time achievement mixes with the lines.
  for (int books : {0, 1, 2, 5, 7, 8}) {
    SCOPED_TRACE(books);
    ServicesScreens w;
    auto mark = hp::Log::get().mark();
    finishGame(w, {.win = false, .time = 100, .books = books});
    w.wait(0.1);
    bool sent = books >= 2 && books <= 7;
    std::string name = "Notebooks_" + std::to_string(books);
    EXPECT_EQ(controllerLines(mark), (sent ? Lines{"Submit Achievement: " + name, kAchievementKept} : Lines{}));
    EXPECT_EQ(w.unlocked(), (sent ? Names{"FirstLaunch", name} : Names{"FirstLaunch"}));
  }
}

TEST(FinishScreen, WinAchievementsGoOnceWhenSignedInAndTheirFlagsAreStored) {
  ServicesScreens w;
  // 500 s is over the hard limit of 60 and there are no notebooks, which leaves just the score and
  // the three win achievements to be sent.
  Result r{.win = true, .time = 500, .difficulty = 2, .speedMode = 2, .night = true};
  auto mark = hp::Log::get().mark();
  finishGame(w, r);
  w.wait(3.5);
  // The order is part of the check. The score is sent and answered first; later the three
  // achievements go out together, before the first of their answers arrives, so the three
  // confirmations come last.
  EXPECT_EQ(controllerLines(mark),
            (Lines{"Submit Score: 500 to leaderboard BestTime_Hard", kScoreKept, "Submit Achievement: WinHard",
                   "Submit Achievement: WinSpeedMode", "Submit Achievement: Win_Night_Mode", kAchievementKept,
                   kAchievementKept, kAchievementKept}));
  EXPECT_EQ(w.unlocked(), (Names{"FirstLaunch", "WinHard", "WinSpeedMode", "Win_Night_Mode"}));
  EXPECT_EQ(w.bests(), (Bests{{"BestTime_Hard", 500}}));
  for (const char* flag :
       {"Achievements - Win Hard", "Achievements - Win Speed Mode", "Achievements - Win Is Night Mode"})
    EXPECT_EQ(w.prefs().getInt(flag, -1), 1) << flag;
  // The same result again sends nothing at all: 500 s only equals the stored best, and the three
  // flags are now set.
  mark = hp::Log::get().mark();
  w.load("Menu");
  finishGame(w, r);
  w.wait(3.5);
  EXPECT_EQ(controllerLines(mark), Lines{});
}

// A win while signed out, or whose achievements the service fails to take while signed in, leaves
// their flags (and the first launch's) unset, so a later win signed in reports them again and keeps
// them once the service has them.
TEST(FinishScreen, AWinWhileSignedOutLeavesItsAchievementsForALaterWinSignedIn) {
  const char* flags[] = {"Achievements - First Launch", "Achievements - Win Easy", "Achievements - Win Speed Mode",
                         "Achievements - Win Is Night Mode"};
  const char* kFailed = "Achivement failed to submit: AchievementSubmitFailed";
  Result r{.win = true, .time = 500, .difficulty = 0, .speedMode = 2, .night = true};
  struct Launch {
    const char* name;
    Services services;
    Lines lines;
  };
  // No launch expects a score line. The first two have no signed-in service, and by the failing
  // one 500 s is already stored by the first launch, so it is no new best.
  const Launch launches[] = {
      {"no game services", Services::None, {}},
      {"offline", Services::Offline, {}},
      {"failing",
       Services::Failing,
       {"Submit Achievement: WinEasy", "Submit Achievement: WinSpeedMode", "Submit Achievement: Win_Night_Mode",
        kFailed, kFailed, kFailed}},
  };
  // Declared outside the loop so that the launches share one store. Each world is destroyed at the
  // end of its pass, before the next one opens the same file.
  hp::test::TempDir dir;
  // Launches on the same data directory.
  for (const Launch& l : launches) {
    SCOPED_TRACE(l.name);
    ScreensWorld w(dir / "settings.db", l.services);
    auto mark = hp::Log::get().mark();
    finishGame(w, r);
    w.wait(3.5);
    EXPECT_EQ(controllerLines(mark), l.lines);
    EXPECT_EQ(w.unlocked(), Names{});
    for (const char* flag : flags) EXPECT_FALSE(w.prefs().hasKey(flag)) << flag;
  }

  ScreensWorld w(dir / "settings.db", Services::Online);
  auto mark = hp::Log::get().mark();
  finishGame(w, r);
  w.wait(3.5);
  // The first win already kept 500 s as the best time, so this one is no new best and sends no score;
  // the stored one went at the sign-in.
  EXPECT_EQ(controllerLines(mark),
            (Lines{"Submit Achievement: WinEasy", "Submit Achievement: WinSpeedMode",
                   "Submit Achievement: Win_Night_Mode", kAchievementKept, kAchievementKept, kAchievementKept}));
  EXPECT_EQ(w.unlocked(), (Names{"FirstLaunch", "WinEasy", "WinSpeedMode", "Win_Night_Mode"}));
  EXPECT_EQ(w.bests(), (Bests{{"BestTime_Easy", 500}}));
  for (const char* flag : flags) EXPECT_EQ(w.prefs().getInt(flag, -1), 1) << flag;
}

TEST(FinishScreen, ADifficultyOutsideTheTableKeepsNoBestTimeAndSendsNoTimeAchievement) {
  ServicesScreens w;
  auto mark = hp::Log::get().mark();
  // 5 s is under all three limits, so falling back to any row of the table would send a time
  // achievement or store a best time and fail the checks below.
  finishGame(w, {.win = true, .time = 5, .difficulty = 7});
  w.wait(3.5);
  EXPECT_EQ(text(w, "PanelResult/Time/Value"), "00:05");
  EXPECT_EQ(text(w, "PanelResult/Difficulty"), "");
  EXPECT_FALSE(w.prefs().hasKey(""));
  EXPECT_EQ(newBestLines(mark), 0u);
  EXPECT_EQ(controllerLines(mark), Lines{});
  EXPECT_EQ(w.unlocked(), Names{"FirstLaunch"});
  EXPECT_TRUE(w.bests().empty());
}

TEST(FinishScreen, ANegativeStoredTimeIsNotABestTime) {
  ScreensWorld w;
  auto mark = hp::Log::get().mark();
  // If -5 were stored it would beat every real time from then on, so the win must leave the key
  // unset and log the reason.
  finishGame(w, {.win = true, .time = -5, .difficulty = 1});
  EXPECT_FALSE(w.prefs().hasKey("Best Time - Normal"));
  EXPECT_TRUE(hp::Log::get().contains("negative", mark));
}

TEST(FinishScreen, EveryVisitShowsTheNewResult) {
  ScreensWorld w;
  finishGame(w, {.win = true, .time = 42});
  // The first screen's life token is held here, so no later object can come to share it the way a
  // freed address can be handed out again.
  std::shared_ptr<hp::LifeToken> first = Finish::This()->token();
  w.load("Menu");
  finishGame(w, {.win = false, .time = 61});
  EXPECT_EQ(first->object, nullptr);  // the first visit's screen went with its scene
  // Stops the test here if there is no screen, since the next line calls through the pointer.
  ASSERT_NE(Finish::This(), nullptr);
  EXPECT_NE(Finish::This()->token(), first);
  EXPECT_TRUE(w.shown("Canvas_Finish/PanelLose"));
  EXPECT_EQ(text(w, "PanelResult/Time/Value"), "01:01");
}

TEST(FinishScreen, TimeRendering) {
  // Minutes are padded to two digits but not cut at two, and there is no hours part: 6000 s is 100
  // minutes and gives "100:00".
  const std::pair<int, const char*> cases[] = {{0, "00:00"},  {5, "00:05"},   {59, "00:59"},   {60, "01:00"},
                                               {75, "01:15"}, {600, "10:00"}, {6000, "100:00"}};
  for (auto& [seconds, text] : cases) EXPECT_EQ(Canvas_Finish::_TimeRender(seconds), text) << seconds;
}

TEST(FinishScreen, EveryButtonIsOnScreenAndUncoveredAtPhoneTabletAndDesktopShapes) {
  for (const hp::test::ScreenShape& s : hp::test::kScreenShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    ScreensWorld w;
    w.e->system<hp::ui::UiSystem>().setScreenSize(s.w, s.h);
    finishGame(w, {});
    // By 3.1 s the result panel is up as well as the menu, so a result panel that covers a button
    // at some shape is caught.
    w.wait(3.1);
    w.expectReachable("Canvas_Finish/PanelMenu");
  }
}

TEST(FinishScreen, RateUsOpensTheResultsLinkFromData) {
  ScreensWorld w;
  finishGame(w, {});
  w.wait(2.5);
  w.click("Canvas_Finish/PanelMenu/ButtonRateUs");
  // The expected link is read from the same data directory, so changing it in the data does not
  // break the test.
  EXPECT_EQ(w.opened, (std::vector<std::string>{hp::scenes::loadLinks(HP_SOURCE_DIR "/data").resultsRateUs}));
}

}  // namespace
