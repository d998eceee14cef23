// The game services against an online service: a loopback stand-in of the test's own that speaks the
// service's API. The identity, the outbox kept in the settings store across restarts, resends after
// a lost answer, refusals, and frames that never wait for the network.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <nlohmann/json.hpp>

#include "game/shell/LastGameReplay.h"
#include "platform/gameservices/online_service.h"
#include "tests/game/services_world.h"
#include "tests/support/services_stub.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::gameservices::OnlineService;
using hp::test::ServicesStub;
using hp::test::ServicesWorld;
using nlohmann::json;

hp::gameservices::Catalog catalog() { return hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"); }

ServicesWorld::Setup online(const std::string& url) {
  ServicesWorld::Setup s;
  s.url = url;
  return s;
}

// Runs frames until `done` holds, for at most 20 s of wall time; false when it never did.
bool frameUntil(ServicesWorld& w, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    hp::test::run(*w.e, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool loggedIn(ServicesWorld& w) {
  return !w.lines("Login success: ").empty();
}

OnlineService& service(ServicesWorld& w) { return dynamic_cast<OnlineService&>(w.service()); }

json identityOf(const hp::test::TempDir& dir) {
  std::ifstream in(dir / "services-identity");
  return json::parse(in, nullptr, false);
}

// The request ids of the items waiting in the outbox.
std::vector<std::string> outboxRequests(hp::Prefs& prefs) {
  std::vector<std::string> out;
  for (const auto& [key, value] : prefs.values())
    if (key.rfind(OnlineService::kOutboxPrefix, 0) == 0)
      out.push_back(json::parse(std::get<std::string>(value))["request"]);
  return out;
}

TEST(ServicesOnline, SignInMakesAPrivateIdentityAndKeepsItForTheNextRun) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  ServicesStub stub(catalog());
  std::string player, token;
  {
    ServicesWorld w(dir.path(), online(stub.url()));
    ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
    EXPECT_EQ(w.lines("Login success: "), std::vector<std::string>{"info Login success: True"});
    json id = identityOf(dir);
    player = id.value("player", "");
    token = id.value("token", "");
    EXPECT_EQ(player.size(), 32u);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(id.value("name", ""), "Teacher-" + player.substr(0, 4));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "services-identity").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(stub.players(), (std::map<std::string, std::string>{{player, token}}));
    // What the sign-in earned reached the service, and the service's answers are the log's.
    EXPECT_EQ(stub.unlocked(player), std::set<std::string>{"first-bell"});
    auto scores = stub.scores();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].board, "school-days");
    EXPECT_EQ(scores[1].board, "attendance-streak");
    EXPECT_EQ(w.lines("Submit achievement result: "),
              std::vector<std::string>{"info Submit achievement result: True message:Success"});
  }
  ServicesWorld again(dir.path(), online(stub.url()));
  EXPECT_TRUE(again.controller().IsSignedIn()) << "a known player is signed in at once";
  ASSERT_TRUE(frameUntil(again, [&] { return stub.requests().size() >= 5; }));
  EXPECT_EQ(identityOf(dir).value("token", ""), token);
  EXPECT_EQ(stub.players().size(), 1u) << "the second run signs in as the same player";
  for (const auto& line : hp::Log::get().since(0)) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

// Offline, what a launch earned waits in the settings store, still there after a restart; when the
// service answers again each item reaches it once.
TEST(ServicesOnline, WhatCouldNotBeSentGoesOnceTheServiceIsBackAfterARestart) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  ServicesStub stub(catalog());
  {
    ServicesWorld w(dir.path(), online(stub.url()));
    ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
  }
  std::vector<std::string> kept;
  dates.serve(hp::test::httpDate(2025, 3, 11));
  {
    ServicesWorld w(dir.path(), online(hp::test::LoopbackServer::closedPortUrl()));
    w.controller().MY_Win_Easy();
    ASSERT_TRUE(frameUntil(w, [&] { return w.lines("Submit achievement result: ").size() == 2; }));
    EXPECT_EQ(w.lines("Submit achievement result: "),
              (std::vector<std::string>{"info Submit achievement result: True message:Success",
                                        "info Submit achievement result: True message:Success"}))
        << "kept for later is taken";
    EXPECT_EQ(w.lines("game services: the service cannot be reached").size(), 1u);
    kept = outboxRequests(w.prefs());
    EXPECT_EQ(kept.size(), 4u) << "launches, record run, back-next-morning, gentle-reminder";
  }
  {
    ServicesWorld w(dir.path(), online(hp::test::LoopbackServer::closedPortUrl()));
    EXPECT_EQ(outboxRequests(w.prefs()), kept) << "the restart keeps the outbox";
  }
  const std::size_t before = stub.scores().size();
  ServicesWorld w(dir.path(), online(stub.url()));
  ASSERT_TRUE(frameUntil(w, [&] { return service(w).outboxSize() == 0; }));
  hp::test::run(*w.e, 30);
  for (const auto& id : kept) EXPECT_EQ(stub.received(id), 1) << id;
  EXPECT_EQ(stub.scores().size(), before + 2);
  std::string player = identityOf(dir)["player"];
  EXPECT_EQ(stub.unlocked(player), (std::set<std::string>{"first-bell", "back-next-morning", "gentle-reminder"}));
  EXPECT_TRUE(outboxRequests(w.prefs()).empty());
}

// An answer lost on the way (the service took the score but the client gave up waiting) is asked
// again with the same request id; the service keeps one score.
TEST(ServicesOnline, ALostAnswerIsAskedAgainWithTheSameRequestId) {
  hp::test::TempDir dir;
  ServicesStub stub(catalog());
  ServicesWorld w(dir.path(), online(stub.url()));
  ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
  stub.delayNextAnswer("/v1/scores", 3000);  // past the client's 2 s
  w.controller().MY_Leaderboard_NumberOfLaunches(40);
  auto requests = outboxRequests(w.prefs());
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(frameUntil(w, [&] { return service(w).outboxSize() == 0; }));
  EXPECT_EQ(stub.received(requests[0]), 2);
  int kept = 0;
  for (const auto& s : stub.scores()) kept += s.request == requests[0];
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(w.lines("Submit score result: ").back(), "info Submit score result: True message:Success");
}

// The game quits in the frame that earned a score: the score still reaches the service. One whose
// answer does not come within the quit's bound stays in the outbox, said in the log, and goes again
// (the same request) at the next launch.
TEST(ServicesOnline, AScoreEarnedJustBeforeQuittingStillReachesTheService) {
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "answer lost");
    hp::test::TempDir dir;
    hp::test::DateServer dates;
    dates.serve(hp::test::httpDate(2025, 3, 10));
    ServicesStub stub(catalog());
    std::vector<std::string> requests;
    {
      ServicesWorld w(dir.path(), online(stub.url()));
      ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
      if (!answered) stub.delayNextAnswer("/v1/scores", 4000);  // past the quit's 2 s and the client's 2 s
      w.controller().MY_Leaderboard_NumberOfLaunches(40);
      requests = outboxRequests(w.prefs());
      ASSERT_EQ(requests.size(), 1u);
      const auto quit = std::chrono::steady_clock::now();
      w.e->shutdown();
      EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(4)) << "the quit waited beyond its bound";
      EXPECT_EQ(stub.received(requests[0]), 1) << "the score never left";
      EXPECT_EQ(w.lines("game services: quit before the service took").size(), answered ? 0u : 1u);
    }
    ServicesWorld again(dir.path(), online(hp::test::LoopbackServer::closedPortUrl()));
    EXPECT_EQ(outboxRequests(again.prefs()), answered ? std::vector<std::string>{} : requests);
  }
}

// A time goes with the replay of its game; without one the service refuses it, and a refusal (a 4xx
// other than 429) is final: logged, dropped, never sent again.
TEST(ServicesOnline, TimesCarryTheirReplayAndARefusalIsFinal) {
  hp::test::TempDir dir;
  ServicesStub stub(catalog());
  ServicesWorld w(dir.path(), online(stub.url()));
  ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
  struct Case {
    std::string replay;
    std::string result;
  };
  for (const auto& c : std::vector<Case>{{"recording", "info Submit score result: True message:Success"},
                                         {"", "error Score failed to submit: ScoreSubmitFailed"}}) {
    SCOPED_TRACE(c.replay);
    LastGameReplay::Set(c.replay);
    const auto mark = hp::Log::get().mark();
    w.controller().MY_Leaderboard_TimeEasy(42);
    auto requests = outboxRequests(w.prefs());
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(frameUntil(w, [&] { return service(w).outboxSize() == 0; }));
    std::vector<std::string> results;
    for (const auto& l : hp::Log::get().since(mark))
      if (l.text.find("core result: ") != std::string::npos || l.text.find("failed to submit") != std::string::npos)
        results.push_back(std::string(hp::logLevelName(l.level)) + " " + l.text);
    EXPECT_EQ(results, std::vector<std::string>{c.result});
    hp::test::run(*w.e, 30);
    EXPECT_EQ(stub.received(requests[0]), 1);
  }
  auto scores = stub.scores();
  ASSERT_EQ(scores.back().board, "fastest-catch-easy");
  EXPECT_EQ(scores.back().replay, "cmVjb3JkaW5n");  // "recording" in base64
  EXPECT_EQ(w.lines("game services: no replay of the game").size(), 1u);
  EXPECT_EQ(w.lines("game services: the service refused a score of leaderboard \"fastest-catch-easy\": HTTP 400").size(), 1u);
  LastGameReplay::Clear();
}

// A service that never answers holds up no frame: the game goes on while every request waits.
TEST(ServicesOnline, FramesGoOnWhileTheServiceNeverAnswers) {
  hp::test::TempDir dir;
  ServicesStub stub(catalog());
  {
    ServicesWorld w(dir.path(), online(stub.url()));
    ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
  }
  stub.server.neverAnswer();
  ServicesWorld::Setup slow = online(stub.url());
  slow.timeouts = {5000, 5000};
  ServicesWorld w(dir.path(), slow);
  w.controller().MY_Win_Hard();
  w.controller().MY_OpenLeaderboard();
  const auto frames = w.e->time().frameCount;
  hp::test::run(*w.e, 300);
  EXPECT_EQ(w.e->time().frameCount, frames + 300);
  EXPECT_EQ(service(w).outboxSize(), 1u) << "still waiting for the service";
  EXPECT_GE(stub.server.requestCount(), 1);
  EXPECT_EQ(w.controller().screens->leaderboardRows[0].text_Best->text, "\u2014");
  EXPECT_TRUE(w.lines("Submit achievement result: ").empty());
}

// The leaderboards screen shows the shared top and the player's own place, once the service's
// answers come; the achievements screen what the service has unlocked.
TEST(ServicesOnline, TheScreensShowWhatTheServiceHas) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(hp::test::httpDate(2025, 3, 10));
  ServicesStub stub(catalog());
  stub.addScore("fastest-catch-easy", std::string(32, 'b'), "Teacher-bbbb", 42);
  stub.addScore("fastest-catch-easy", std::string(32, 'c'), "Teacher-cccc", 75);
  ServicesWorld w(dir.path(), online(stub.url()));
  ASSERT_TRUE(frameUntil(w, [&] { return loggedIn(w) && service(w).outboxSize() == 0; }));
  LastGameReplay::Set("recording");
  w.controller().MY_Leaderboard_TimeEasy(50);
  LastGameReplay::Clear();
  ASSERT_TRUE(frameUntil(w, [&] { return service(w).outboxSize() == 0; }));
  auto& screens = *w.controller().screens;
  w.controller().MY_OpenLeaderboard();
  auto& easy = screens.leaderboardRows[0];
  EXPECT_EQ(easy.text_Best->text, "\u2014") << "nothing read yet";
  ASSERT_TRUE(frameUntil(w, [&] { return easy.text_Best->text != "\u2014"; }));
  EXPECT_EQ(easy.text_Best->text, "Best: 00:50 (#2)");
  EXPECT_EQ(easy.text_Recent->text, "Top: 1. Teacher-bbbb 00:42, 2. " + identityOf(dir)["name"].get<std::string>() +
                                        " 00:50, 3. Teacher-cccc 01:15");
  EXPECT_EQ(screens.leaderboardRows[1].text_Best->text, "No score yet");
  screens.UA_Close();
  w.controller().MY_OpenAchivments();
  ASSERT_TRUE(frameUntil(w, [&] { return screens.text_UnlockedCount->text != "\u2014"; }));
  EXPECT_EQ(screens.text_UnlockedCount->text, "1 of 17 unlocked");
  EXPECT_EQ(screens.achievementRows[0].text_State->text.rfind("Unlocked ", 0), 0u);
  EXPECT_EQ(screens.achievementRows[1].text_State->text, "LOCKED");
}

}  // namespace
