// Sign-in and requests: what the controller asks of the service reaches it only while the player is
// signed in, each request and answer is logged, offline drops everything, and a player the service
// already has signed in at start counts as a successful sign-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/shell/BestTimes.h"
#include "tests/game/services_world.h"
#include "tests/support/temp_dir.h"

namespace {

using Controller = GameServices_Controller;
using hp::test::ServicesWorld;

// No network date in these tests: the day counters stay out of the way.
struct NoDate {
  hp::test::DateServer dates;
};

struct Request {
  const char* name;
  std::function<void(Controller&)> call;
  std::vector<std::string> logged;  // the request's lines and its answer's, in order
};

const std::vector<Request>& requests() {
  static const std::vector<Request> all = {
      {"WinEasy", [](Controller& c) { c.MY_Win_Easy(); },
       {"Submit Achievement: WinEasy", "Submit achievement result: True message:Success"}},
      {"WinNormal", [](Controller& c) { c.MY_Win_Normal(); },
       {"Submit Achievement: WinNormal", "Submit achievement result: True message:Success"}},
      {"WinHard", [](Controller& c) { c.MY_Win_Hard(); },
       {"Submit Achievement: WinHard", "Submit achievement result: True message:Success"}},
      {"WinSpeedMode", [](Controller& c) { c.MY_Win_SpeedMode(); },
       {"Submit Achievement: WinSpeedMode", "Submit achievement result: True message:Success"}},
      {"HelloAgain", [](Controller& c) { c.MY_HelloAgain(); },
       {"Submit Achievement: Hello_Again", "Submit achievement result: True message:Success"}},
      {"Week", [](Controller& c) { c.MY_Week(); },
       {"Submit Achievement: Week_With_Us", "Submit achievement result: True message:Success"}},
      {"Notebooks1", [](Controller& c) { c.MY_Notebooks(1); }, {}},
      {"Notebooks2", [](Controller& c) { c.MY_Notebooks(2); },
       {"Submit Achievement: Notebooks_2", "Submit achievement result: True message:Success"}},
      {"Notebooks7", [](Controller& c) { c.MY_Notebooks(7); },
       {"Submit Achievement: Notebooks_7", "Submit achievement result: True message:Success"}},
      {"Notebooks8", [](Controller& c) { c.MY_Notebooks(8); }, {}},
      {"Seconds30Easy", [](Controller& c) { c.MY_Seconds_30_Easy(); },
       {"Submit Achievement: Seconds_30_Easy", "Submit achievement result: True message:Success"}},
      {"Seconds50Normal", [](Controller& c) { c.MY_Seconds_50_Normal(); },
       {"Submit Achievement: Seconds_50_Normal", "Submit achievement result: True message:Success"}},
      {"Seconds60Hard", [](Controller& c) { c.MY_Seconds_60_Hard(); },
       {"Submit Achievement: Seconds_60_Hard", "Submit achievement result: True message:Success"}},
      {"WinNightMode", [](Controller& c) { c.MY_Win_IsNightMode(); },
       {"Submit Achievement: Win_Night_Mode", "Submit achievement result: True message:Success"}},
      {"TimeEasy", [](Controller& c) { c.MY_Leaderboard_TimeEasy(75); },
       {"Submit Score: 75 to leaderboard BestTime_Easy", "Submit score result: True message:Success"}},
      {"TimeNormal", [](Controller& c) { c.MY_Leaderboard_TimeNormal(90); },
       {"Submit Score: 90 to leaderboard BestTime_Normal", "Submit score result: True message:Success"}},
      {"TimeHard", [](Controller& c) { c.MY_Leaderboard_TimeHard(120); },
       {"Submit Score: 120 to leaderboard BestTime_Hard", "Submit score result: True message:Success"}},
      {"NumberOfLaunches", [](Controller& c) { c.MY_Leaderboard_NumberOfLaunches(12); },
       {"Submit Score: 12 to leaderboard Number_Of_Launches", "Submit score result: True message:Success"}},
      {"NumberOfDailyLaunches", [](Controller& c) { c.MY_Leaderboard_NumberOfDailyLaunches(4); },
       {"Submit Score: 4 to leaderboard Daily_Game_Launches", "Submit score result: True message:Success"}},
  };
  return all;
}

TEST(ServicesRequests, EachOperationSendsItsOwnAchievementOrScoreAndLogsTheAnswer) {
  NoDate none;
  hp::test::TempDir dir;
  ServicesWorld w(dir.path());
  ASSERT_TRUE(w.controller().IsSignedIn());
  for (const Request& r : requests()) {
    SCOPED_TRACE(r.name);
    auto mark = hp::Log::get().mark();
    r.call(w.controller());
    w.settle();
    EXPECT_EQ(hp::test::controllerLines(mark), r.logged);
  }
  auto& s = w.service();
  const auto& achievements = s.catalog().achievements;
  for (int i : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16})
    EXPECT_TRUE(s.unlockedAt(achievements[std::size_t(i)].id)) << achievements[std::size_t(i)].id;
  for (int i : {8, 9, 10, 11}) EXPECT_FALSE(s.unlockedAt(achievements[std::size_t(i)].id));
  const auto& boards = s.catalog().leaderboards;
  const long long expected[] = {75, 90, 120, 12, 4};
  for (std::size_t i = 0; i < boards.size(); ++i) EXPECT_EQ(s.best(boards[i].id)->score, expected[i]) << boards[i].id;
}

TEST(ServicesRequests, AnAchievementSentAgainIsAcceptedOnceAndAnsweredAsAlreadySubmitted) {
  NoDate none;
  ServicesWorld w({});
  w.controller().MY_Win_Easy();
  w.settle();
  auto mark = hp::Log::get().mark();
  w.controller().MY_Win_Easy();
  w.settle();
  EXPECT_EQ(hp::test::controllerLines(mark), (std::vector<std::string>{"Submit Achievement: WinEasy",
                                                      "Submit achievement result: True message:AchievementAlreadySubmitted"}));
}

// A catalog short of the service's identifier for a request: the service refuses it and the answer
// is an error line.
TEST(ServicesRequests, RefusedSubmissionsAreErrorLines) {
  NoDate none;
  ServicesWorld::Setup setup;
  setup.catalog.achievements.resize(1);
  setup.catalog.leaderboards.resize(4);
  ServicesWorld w({}, setup);
  auto mark = hp::Log::get().mark();
  w.controller().MY_Win_Easy();
  w.controller().MY_Leaderboard_NumberOfDailyLaunches(3);
  w.settle();
  EXPECT_EQ(hp::test::controllerLines(mark), (std::vector<std::string>{"Submit Achievement: WinEasy",
                                                      "Submit Score: 3 to leaderboard Daily_Game_Launches",
                                                      "Achivement failed to submit: AchievementSubmitFailed",
                                                      "Score failed to submit: ScoreSubmitFailed"}));
  int errors = 0;
  for (auto& l : hp::Log::get().since(mark)) errors += l.level == hp::LogLevel::Error;
  EXPECT_EQ(errors, 2);
}

TEST(ServicesSignIn, TheFirstLaunchAchievementIsSentOncePerInstallation) {
  NoDate none;
  hp::test::TempDir dir;
  {
    ServicesWorld w(dir.path());
    EXPECT_EQ(w.requests(), (std::vector<std::string>{"Submit Achievement: FirstLaunch", "Login success: True",
                                                      "Submit achievement result: True message:Success"}));
    EXPECT_EQ(w.prefs().getInt(Controller::firstLaunchKey, -1), 1);
    EXPECT_TRUE(w.service().unlockedAt("first-bell"));
  }
  ServicesWorld again(dir.path());
  EXPECT_EQ(again.requests(), std::vector<std::string>{"Login success: True"});
}

TEST(ServicesSignIn, SignInIsAnsweredNoSoonerThanTheNextFrame) {
  NoDate none;
  hp::test::TempDir dir;
  auto prefs = hp::Prefs::inMemory();
  hp::Engine e(hp::EnginePaths{HP_SOURCE_DIR "/data", dir.path()}, std::move(prefs));
  auto catalog = hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data");
  e.scenes().add("Entry", [&](hp::Engine& en) {
    en.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
    hp::scenes::buildGameServices(en, catalog, hp::gameservices::Availability::Online);
  });
  e.loadFirstScene("Entry");
  auto mark = hp::Log::get().mark();
  e.frame(1.0f / 60);  // start: the sign-in is asked for
  EXPECT_FALSE(GameServices_Controller::This()->IsSignedIn());
  EXPECT_FALSE(hp::Log::get().contains("Login success: ", mark));
  e.frame(1.0f / 60);
  EXPECT_TRUE(GameServices_Controller::This()->IsSignedIn());
  EXPECT_EQ(hp::Log::get().count("Login success: True", mark), 1u);
  e.shutdown();
}

// A best time won while signed out (the results screen's submission is dropped) reaches its
// leaderboard at the next sign-in, and only once; one sent while signed in is not sent again.
TEST(ServicesSignIn, BestTimesWonWhileSignedOutReachTheLeaderboardsAtTheNextSignIn) {
  NoDate none;
  hp::test::TempDir dir;
  {
    ServicesWorld::Setup offline;
    offline.availability = hp::gameservices::Availability::Offline;
    ServicesWorld w(dir.path(), offline);
    w.prefs().setInt(BestTimes::BestTimeKey(1), 95);
    w.controller().MY_Leaderboard_TimeNormal(95);
    w.settle();
  }
  {
    ServicesWorld w(dir.path());
    ASSERT_TRUE(w.service().best("fastest-catch-normal"));
    EXPECT_EQ(w.service().best("fastest-catch-normal")->score, 95);
    EXPECT_FALSE(w.service().best("fastest-catch-easy")) << "no easy game was won";
    w.prefs().setInt(BestTimes::BestTimeKey(0), 80);  // won now, sent at once
    w.controller().MY_Leaderboard_TimeEasy(80);
    w.settle();
    EXPECT_EQ(w.service().best("fastest-catch-easy")->score, 80);
  }
  ServicesWorld again(dir.path());
  for (const std::string& line : again.requests()) EXPECT_EQ(line.rfind("Submit Score", 0), std::string::npos) << line;
}

// The service remembers a player who signed in; at the next start it reports them signed in at
// once, and that is a successful sign-in: requests go through from the first frame.
TEST(ServicesSignIn, APlayerAlreadySignedInAtStartIsSignedIn) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  { ServicesWorld first(dir.path()); }
  dates.serve(hp::test::httpDate(2025, 3, 11));
  ServicesWorld w(dir.path());
  EXPECT_TRUE(w.controller().IsSignedIn());
  EXPECT_EQ(w.prefs().getInt(Controller::numberOfLaunchesKey, -1), 2);
  EXPECT_EQ(w.prefs().getInt(Controller::everyDayKey, -1), 2);
  EXPECT_TRUE(w.service().unlockedAt("back-next-morning"));
  EXPECT_EQ(w.lines("Login success: "), std::vector<std::string>{"info Login success: True"});
}

// Offline every request is dropped without a word: only the sign-in answer is logged, the service
// keeps nothing and its screens stay shut. A player who signed in before is not signed in either.
TEST(ServicesSignIn, OfflineDropsEveryRequest) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  { ServicesWorld online(dir.path()); }
  dates.serve(hp::test::httpDate(2025, 3, 11));
  ServicesWorld::Setup offline;
  offline.availability = hp::gameservices::Availability::Offline;
  ServicesWorld w(dir.path(), offline);
  EXPECT_FALSE(w.controller().IsSignedIn());
  for (const Request& r : requests()) r.call(w.controller());
  w.controller().MY_OpenAchivments();
  w.controller().MY_OpenLeaderboard();
  w.settle();
  EXPECT_EQ(w.requests(), std::vector<std::string>{"Login success: False"});
  EXPECT_EQ(w.lines("game services: "),
            std::vector<std::string>{"warning game services: sign-in failed: the service is offline"});
  EXPECT_FALSE(w.service().unlockedAt("gentle-reminder"));
  EXPECT_FALSE(w.service().best("fastest-catch-easy"));
  EXPECT_EQ(w.prefs().getInt(Controller::numberOfLaunchesKey, -1), 1);  // no day counted offline
  EXPECT_FALSE(hp::ui::inspect(*w.e, "GameServices_Controller/PanelAchievements").active);
  EXPECT_FALSE(hp::ui::inspect(*w.e, "GameServices_Controller/PanelLeaderboards").active);
}

// The results screen and the menu reach the controller through GameServicesCalls.
TEST(ServicesSignIn, TheControllerIsAttachedForTheResultsScreenAndTheMenuWhileItLives) {
  NoDate none;
  {
    ServicesWorld w({});
    EXPECT_EQ(GameServicesCalls::Attached(), static_cast<GameServicesCalls*>(&w.controller()));
    EXPECT_TRUE(GameServicesCalls::SignedIn());
  }
  EXPECT_EQ(GameServicesCalls::Attached(), nullptr);
}

}  // namespace
