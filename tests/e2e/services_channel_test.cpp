// The game services through the real binary and its automation channel: what a launch earned is on
// the menu's screens after a restart, and offline nothing opens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scenes/game_services.h"
#include "tests/support/loopback_server.h"
#include "tests/support/services_stub.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kAchievements = "GameServices_Controller/PanelAchievements/Card/";
const std::string kLeaderboards = "GameServices_Controller/PanelLeaderboards/Card/";

// One run of `hallpass --control` on a data directory, its date from `dateUrl`; the answers by line.
// With `services`, the game services that --services names.
std::vector<json> control(const hp::test::TempDir& dir, const std::string& dateUrl, const std::vector<json>& commands,
                          const std::string& services = "online") {
  std::string input;
  for (auto& c : commands) input += c.dump() + "\n";
  hp::test::ProcessOptions opt;
  opt.input = input;
  auto r = hp::test::runGame({"--headless", "--control", "--data-dir", dir.path().string(), "--data-root",
                              HP_SOURCE_DIR "/data", "--date-url", dateUrl, "--services", services},
                             opt);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> answers;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) answers.push_back(json::parse(line));
  EXPECT_EQ(answers.size(), commands.size()) << r.out << r.err;
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i]["ok"], true) << commands[i] << " -> " << answers[i];
  answers.resize(commands.size());
  return answers;
}

json call(const char* path, const char* op) { return {{"cmd", "call"}, {"path", path}, {"op", op}}; }
json click(const std::string& path) { return {{"cmd", "click"}, {"path", path}}; }
json get(const std::string& path) { return {{"cmd", "get"}, {"path", path}}; }
json expectLog(const std::string& text) { return {{"cmd", "expect"}, {"log", text}}; }
// The first visit of the menu brings the welcome gift's notice, a moment after the menu opens.
const json kGiftThanks = click("Canvas_Menu/PanelGift50Coins/ButtonThanks");

// Two launches on consecutive days: the first signs in and counts its day, the second finds both
// days on the menu's achievements and leaderboards screens, the first day's unlock as it was shown.
TEST(ServicesChannel, TheMenuListsWhatEarlierLaunchesEarned) {
  hp::test::TempDir dir;
  hp::test::LoopbackServer dates;
  dates.setResponse(200, {{"Date", "Mon, 10 Mar 2025 12:00:00 GMT"}});
  auto first = control(dir, dates.url(),
                       {{{"cmd", "wait_scene"}, {"name", "WhatsNew"}},
                        call("Canvas_WhatsNew", "UA_Close"),
                        {{"cmd", "wait_scene"}, {"name", "Menu"}},
                        expectLog("Login success: True"),
                        expectLog("Submit Achievement: FirstLaunch"),
                        expectLog("Submit Score: 1 to leaderboard Number_Of_Launches"),
                        {{"cmd", "advance"}, {"seconds", 1}},
                        kGiftThanks,
                        {{"cmd", "advance"}, {"seconds", 1}},
                        click("Canvas_Menu/Main/BottomRow/ButtonAchievements"),
                        get(kAchievements + "FirstLaunch/State"),
                        get(kAchievements + "UnlockedCount")});
  ASSERT_EQ(first.size(), 12u);
  std::string firstLaunch = first[10]["text"];
  EXPECT_EQ(firstLaunch.rfind("Unlocked ", 0), 0u) << firstLaunch;
  EXPECT_EQ(first[11]["text"], "1 of 17 unlocked");

  dates.setResponse(200, {{"Date", "Tue, 11 Mar 2025 12:00:00 GMT"}});
  auto second = control(dir, dates.url(),
                        {{{"cmd", "wait_scene"}, {"name", "Menu"}},
                         click("Canvas_Menu/Main/BottomRow/ButtonAchievements"),
                         get(kAchievements + "FirstLaunch/State"),
                         get(kAchievements + "Hello_Again/State"),
                         get(kAchievements + "WinEasy/State"),
                         click(kAchievements + "ButtonClose"),
                         click("Canvas_Menu/Main/BottomRow/ButtonLeaderboard"),
                         get(kLeaderboards + "Number_Of_Launches/Best"),
                         get(kLeaderboards + "Daily_Game_Launches/Best"),
                         get(kLeaderboards + "BestTime_Easy/Best")});
  ASSERT_EQ(second.size(), 10u);
  EXPECT_EQ(second[2]["text"], firstLaunch);
  EXPECT_EQ(second[3]["text"].get<std::string>().rfind("Unlocked ", 0), 0u) << second[3];
  EXPECT_EQ(second[4]["text"], "LOCKED");
  EXPECT_EQ(second[7]["text"], "Best: 2");
  EXPECT_EQ(second[8]["text"], "Best: 2");
  EXPECT_EQ(second[9]["text"], "No score yet");
}

// Against an online service the launch signs in as a new player of its own, sends what it earned, and
// the leaderboards screen lists the other players' times. The identity stays private: a file only its
// user may read, its token in no log.
TEST(ServicesChannel, OnlineTheLeaderboardsScreenListsOtherPlayers) {
  hp::test::TempDir dir;
  hp::test::LoopbackServer dates;
  dates.setResponse(200, {{"Date", "Mon, 10 Mar 2025 12:00:00 GMT"}});
  hp::test::ServicesStub stub(hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"));
  stub.addScore("fastest-catch-easy", std::string(32, 'b'), "Teacher-bbbb", 42);
  // The answers come in their own wall time, however fast the menu runs its frames.
  auto waitFor = [](json check) {
    check["cmd"] = "wait_until";
    return check;
  };
  auto answers = control(dir, dates.url(),
                         {{{"cmd", "wait_scene"}, {"name", "WhatsNew"}},
                          call("Canvas_WhatsNew", "UA_Close"),
                          {{"cmd", "wait_scene"}, {"name", "Menu"}},
                          waitFor(expectLog("Login success: True")),
                          waitFor(expectLog("Submit achievement result: True message:Success")),
                          {{"cmd", "advance"}, {"seconds", 5}},  // the welcome gift comes up
                          kGiftThanks,
                          {{"cmd", "advance"}, {"seconds", 1}},
                          click("Canvas_Menu/Main/BottomRow/ButtonLeaderboard"),
                          waitFor({{"path", kLeaderboards + "BestTime_Easy/Recent"}, {"text", "Top: 1. Teacher-bbbb 00:42"}}),
                          waitFor({{"path", kLeaderboards + "Number_Of_Launches/Best"}, {"text", "Best: 1 (#1)"}}),
                          get(kLeaderboards + "BestTime_Easy/Recent"),
                          get(kLeaderboards + "Number_Of_Launches/Best")},
                         stub.url());
  ASSERT_EQ(answers.size(), 13u);
  EXPECT_EQ(answers[11]["text"], "Top: 1. Teacher-bbbb 00:42");
  EXPECT_EQ(answers[12]["text"], "Best: 1 (#1)") << [&] { std::string r; for (auto& x : stub.requests()) r += x + "\n"; return r; }();

  std::ifstream identityFile(dir / "services-identity");
  json identity = json::parse(identityFile, nullptr, false);
  ASSERT_TRUE(identity.is_object());
  const std::string player = identity["player"], token = identity["token"];
  EXPECT_EQ(stub.players().at(player), token);
  EXPECT_EQ(stub.unlocked(player), std::set<std::string>{"first-bell"});
  struct stat st {};
  ASSERT_EQ(::stat((dir / "services-identity").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream logFile(dir / "hallpass.log");
  std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Submit Score: 1 to leaderboard Number_Of_Launches"), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos);
}

// Offline, the same screens never open and the log says why once.
TEST(ServicesChannel, OfflineTheAchievementsButtonOpensNothing) {
  hp::test::TempDir dir;
  hp::test::ProcessOptions opt;
  for (auto& c : std::vector<json>{{{"cmd", "wait_scene"}, {"name", "WhatsNew"}},
                                   call("Canvas_WhatsNew", "UA_Close"),
                                   {{"cmd", "wait_scene"}, {"name", "Menu"}},
                                   {{"cmd", "advance"}, {"seconds", 1}},
                                   kGiftThanks,
                                   {{"cmd", "advance"}, {"seconds", 1}},
                                   click("Canvas_Menu/Main/BottomRow/ButtonAchievements"),
                                   {{"cmd", "expect"}, {"path", "GameServices_Controller/PanelAchievements"}, {"active", false}},
                                   expectLog("Login success: False"),
                                   expectLog("game services: sign-in failed: the service is offline")})
    opt.input += c.dump() + "\n";
  auto r =
      hp::test::runGame({"--headless", "--control", "--services", "offline", "--data-dir", dir.path().string(),
                         "--data-root", HP_SOURCE_DIR "/data", "--date-url", hp::test::LoopbackServer::closedPortUrl()},
                        opt);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10) << r.out;
  EXPECT_EQ(r.out.find("\"ok\":false"), std::string::npos) << r.out;
}

}  // namespace
