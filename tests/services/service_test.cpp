// The service's API end to end: the real binary on loopback, over SQLite and over PostgreSQL.
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/services/service_fixture.h"

namespace hp::test {
namespace {

// Both time boards want a replay with the score: the answer is 202, and the time reaches the board
// only once the verifier has accepted it. The count board below takes a bare score at once.
constexpr const char* kEasy = "fastest-catch-easy";
constexpr const char* kHard = "fastest-catch-hard";
constexpr const char* kDays = "school-days";  // a count board, higher first

std::string winOn(const std::string& difficulty, double seconds) {
  return standInReplay(0, gameAnswer(difficulty, true, seconds).dump());
}

// Keeps the served order, so one comparison checks names, scores and ranking together. An error
// object has no entries and gives an empty list, which fails such a comparison instead of
// throwing.
std::vector<std::pair<std::string, long long>> board(const json& answer) {
  std::vector<std::pair<std::string, long long>> out;
  for (auto& e : answer.value("entries", json::array())) out.emplace_back(e["name"], e["score"]);
  return out;
}

using Entries = std::vector<std::pair<std::string, long long>>;

TEST_P(ServiceTest, SignInCreatesThenMatchesAndRefusesAnotherToken) {
  service = start();
  Player p{"0123456789abcdef0123456789abcdef", std::string(64, 'a')};
  auto signIn = [&](const std::string& token) {
    return call("POST", "/v1/players", std::nullopt, json{{"player", p.id}, {"token", token}, {"name", "Ann"}}.dump());
  };
  auto first = signIn(p.token);
  EXPECT_EQ(first.status, 201);
  EXPECT_EQ(first.body, (json{{"player", p.id}}));
  EXPECT_EQ(signIn(p.token).status, 200);
  auto other = signIn(std::string(64, 'b'));
  EXPECT_EQ(other.status, 401);
  EXPECT_EQ(other.body, (json{{"error", "unknown player or wrong token"}}));
  EXPECT_EQ(call("GET", "/v1/achievements", p).status, 200);  // the first token still signs in

  auto health = call("GET", "/v1/health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body["database"], GetParam() == Backend::Sqlite ? "sqlite" : "postgresql");
  EXPECT_EQ(health.body["build"], "stand-in-build");
  EXPECT_EQ(health.body["ok"], true);
}

TEST_P(ServiceTest, EveryWayOfGettingAuthorizationWrongIsTheSame401) {
  service = start();
  Player p = signUp("Ann");
  // One body for all six, checked on two routes, keeps a caller from learning whether an id
  // exists: an unknown player and a wrong token look alike.
  const std::vector<std::optional<std::string>> headers = {
      std::nullopt,                                // none
      "Basic " + p.id + ":" + p.token,             // another scheme
      "Bearer " + p.id + p.token,                  // no colon
      "Bearer " + p.id + ":" + std::string(64, 'c'),   // wrong token
      "Bearer " + std::string(32, 'd') + ":" + p.token,  // unknown player
      "Bearer " + p.id + ":" + p.token.substr(1),      // short token
  };
  for (auto& h : headers) {
    httplib::Client client("127.0.0.1", service->port());
    httplib::Headers hs;
    if (h) hs.emplace("Authorization", *h);
    for (const char* path : {"/v1/achievements", "/v1/leaderboards/school-days/top"}) {
      auto res = client.Get(path, hs);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 401) << h.value_or("(none)");
      EXPECT_EQ(json::parse(res->body), (json{{"error", "unknown player or wrong token"}}));
    }
  }
  // Neither the token nor its hash's source is ever written to the log.
  EXPECT_EQ(service->errors().find(p.token), std::string::npos);
}

TEST_P(ServiceTest, UnlockedAchievementsListInTheCatalogsOrderAndUnlockOnce) {
  service = start();
  Player p = signUp("Ann");
  auto first = call("POST", "/v1/achievements/night-watch/unlock", p);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body["already"], false);
  auto again = call("POST", "/v1/achievements/night-watch/unlock", p);
  EXPECT_EQ(again.body["already"], true);
  EXPECT_EQ(again.body["unlocked_at"], first.body["unlocked_at"]);
  EXPECT_EQ(call("POST", "/v1/achievements/no-such-thing/unlock", p).status, 404);

  auto list = call("GET", "/v1/achievements", p).body["achievements"];
  // Locked achievements are listed too, with a null unlocked_at. The 17 entries run from index 0
  // to 16, so night-watch is the last.
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0]["id"], "first-bell");
  EXPECT_TRUE(list[0]["unlocked_at"].is_null());
  EXPECT_EQ(list[16]["id"], "night-watch");
  EXPECT_EQ(list[16]["unlocked_at"], first.body["unlocked_at"]);
  // Another player's list is their own.
  Player q = signUp("Bob");
  EXPECT_TRUE(call("GET", "/v1/achievements", q).body["achievements"][16]["unlocked_at"].is_null());
}

TEST_P(ServiceTest, CountBoardKeepsEachPlayersBestAndRanksTiesByWhoCameFirst) {
  service = start();
  Player ann = signUp("Ann"), bob = signUp("Bob"), cat = signUp("Cat"), dan = signUp("Dan");
  // Ann sends 5, then 3, then 7: the 3 is below her 5 and changes nothing, the 7 replaces it. That
  // leaves Bob 9, Ann 7, Cat 5, Dan 1, one row for each player although six scores were sent.
  for (auto [p, score] : {std::pair{&ann, 5}, {&bob, 9}, {&cat, 5}, {&ann, 3}, {&dan, 1}, {&ann, 7}}) {
    auto a = submit(*p, kDays, score);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["state"], "accepted");
  }
  auto top = call("GET", "/v1/leaderboards/school-days/top?n=10", ann);
  EXPECT_EQ(board(top.body), (Entries{{"Bob", 9}, {"Ann", 7}, {"Cat", 5}, {"Dan", 1}}));
  EXPECT_EQ(top.body["entries"][2]["rank"], 3);
  EXPECT_EQ(top.body["entries"][2]["player"], cat.id);
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/school-days/top?n=2", ann).body), (Entries{{"Bob", 9}, {"Ann", 7}}));

  // Here n counts neighbours on each side of the caller. Cat is third, so n=1 gives ranks 2 to 4
  // of the whole board. Bob has nobody above him, so his answer holds two entries, not three.
  auto around = call("GET", "/v1/leaderboards/school-days/around?n=1", cat).body;
  EXPECT_EQ(board(around), (Entries{{"Ann", 7}, {"Cat", 5}, {"Dan", 1}}));
  EXPECT_EQ(around["entries"][0]["rank"], 2);
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/school-days/around?n=1", bob).body), (Entries{{"Bob", 9}, {"Ann", 7}}));
  Player eve = signUp("Eve");
  // A player without a score has no place to look around from, and a board without scores has no
  // top; both answer with an empty list.
  EXPECT_EQ(call("GET", "/v1/leaderboards/school-days/around", eve).body["entries"], json::array());
  EXPECT_EQ(call("GET", "/v1/leaderboards/attendance-streak/top", eve).body["entries"], json::array());
}

TEST_P(ServiceTest, VerifiedTimesAreShownLowestFirstAndOnlyOnceVerified) {
  service = start();
  Player ann = signUp("Ann"), bob = signUp("Bob");
  auto queued = submit(ann, kEasy, 42, winOn("easy", 42.0));
  ASSERT_EQ(queued.status, 202) << queued.body;
  EXPECT_EQ(queued.body["state"], "queued");
  EXPECT_EQ(settled(ann, queued.body["submission"])["state"], "accepted");
  // The fraction is dropped, not rounded: 37.6 s has to match a score of 37, where rounding would
  // give 38 and a rejection.
  auto bobs = submit(bob, kEasy, 37, winOn("easy", 37.6));  // the game counts whole seconds
  EXPECT_EQ(settled(bob, bobs.body["submission"])["state"], "accepted");
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/fastest-catch-easy/top", ann).body), (Entries{{"Bob", 37}, {"Ann", 42}}));
  // A submission is its submitter's to ask about.
  EXPECT_EQ(call("GET", "/v1/submissions/" + bobs.body["submission"].get<std::string>(), ann).status, 404);
  EXPECT_EQ(call("GET", "/v1/leaderboards/fastest-catch-hard/top", ann).body["entries"], json::array());
}

TEST_P(ServiceTest, ReplaysThatDoNotProveTheirTimeAreRejectedWithAReason) {
  // The replay that never ends would pause for 30; a limit of 1 s rejects it early. The limit is
  // quoted in the expected reason, so the two change together.
  service = start({"--verify-timeout", "1"});
  Player ann = signUp("Ann");
  struct Case {
    const char* what;
    std::string replay;
    long long score;
    std::string reason;  // a part of it
  };
  // Where a replay states a time and is to fail for another cause, that time equals the score of
  // 50, so only the cause under test can reject it. The first case is the opposite: 61.2 reads as
  // 61, which is not 50.
  const std::vector<Case> cases = {
      {"a time that is not the replay's", winOn("hard", 61.2), 50, "is not the replay's time (61)"},
      {"another difficulty", winOn("easy", 50), 50, "this board is for hard"},
      {"a lost game", standInReplay(0, gameAnswer("hard", false, 50).dump()), 50, "not won"},
      {"a re-run that ends elsewhere", standInReplay(1, gameAnswer("hard", true, 50, false).dump()), 50,
       "does not reach the result it recorded"},
      {"another build", standInReplay(2, R"({"error":"the replay is of build b-old, this game is build b-new"})"), 50,
       "refused: the replay is of build b-old, this game is build b-new"},
      {"a replay that never ends", standInReplay(0, gameAnswer("hard", true, 50).dump(), 30), 50,
       "took longer than 1 s"},
      {"an answer that is not JSON", standInReplay(0, "Segmentation fault"), 50, "could not be read"},
  };
  for (auto& c : cases) {
    auto a = submit(ann, kHard, c.score, c.replay);
    // The request is well formed, so it gets the same 202 as a good one; the rejection shows only
    // in the submission's state and reason.
    ASSERT_EQ(a.status, 202) << c.what;
    auto s = settled(ann, a.body["submission"]);
    EXPECT_EQ(s["state"], "rejected") << c.what;
    EXPECT_NE(s.value("reason", "").find(c.reason), std::string::npos) << c.what << ": " << s;
  }
  EXPECT_EQ(call("GET", "/v1/leaderboards/fastest-catch-hard/top", ann).body["entries"], json::array());
}

TEST_P(ServiceTest, TheSameRequestAgainAnswersTheSameSubmissionAndNeverAddsOne) {
  service = start();
  Player ann = signUp("Ann"), bob = signUp("Bob");
  // The request id is what makes a retry recognisable: the first send is answered 202, a repeat
  // 200 with the same submission, whether that is still queued or already settled.
  const std::string request = requestId();
  auto first = submit(ann, kEasy, 30, winOn("easy", 30), request);
  auto again = submit(ann, kEasy, 30, winOn("easy", 30), request);
  EXPECT_EQ(first.status, 202);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["submission"], first.body["submission"]);
  EXPECT_EQ(settled(ann, first.body["submission"])["state"], "accepted");
  auto late = submit(ann, kEasy, 30, winOn("easy", 30), request);
  EXPECT_EQ(late.status, 200);
  EXPECT_EQ(late.body, (json{{"submission", first.body["submission"]}, {"state", "accepted"}}));
  // The same request id from another player is that player's own.
  EXPECT_NE(submit(bob, kDays, 4, "", request).body["submission"], first.body["submission"]);
  EXPECT_EQ(submit(bob, kDays, 8, "", request).body["state"], "accepted");  // answered, not counted again
  // Bob's 8 would beat his 4, but it came under a request id he had already used, so the board
  // keeps 4.
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/school-days/top", ann).body), (Entries{{"Bob", 4}}));
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/fastest-catch-easy/top", ann).body), (Entries{{"Ann", 30}}));
  EXPECT_EQ(call("GET", "/v1/health").body["queued"], 0);
}

TEST_P(ServiceTest, AServiceKilledMidQueueLosesNoSubmission) {
  // One worker and a pausing verifier hold the queue still, so that the kill lands with one
  // submission in work and the rest waiting.
  service = start({"--workers", "1"}, {"STAND_IN_PAUSE=60"});
  Player ann = signUp("Ann");
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(submit(ann, kEasy, 40 + i, winOn("easy", 40 + i)).body["submission"]);
  // One is being verified (the verifier sleeps), three wait behind it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The worker picks up the first submission in its own time, hence the polling. The check after
  // the loop is needed because the loop also ends at the deadline, when the state may still be
  // queued.
  while (call("GET", "/v1/submissions/" + ids[0], ann).body["state"] != "verifying" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(call("GET", "/v1/submissions/" + ids[0], ann).body["state"], "verifying");
  // The submission being verified still counts as queued: 1 in work and 3 waiting make 4.
  EXPECT_EQ(call("GET", "/v1/health").body["queued"], 4);
  service->killNow();

  // Started without the pause, on the same database, so that the four can be verified now. What
  // settles here was already stored when the kill came.
  service = start();
  for (auto& id : ids) EXPECT_EQ(settled(ann, id)["state"], "accepted") << id;
  EXPECT_EQ(board(call("GET", "/v1/leaderboards/fastest-catch-easy/top", ann).body), (Entries{{"Ann", 40}}));
  EXPECT_NE(service->errors().find("queued again"), std::string::npos) << service->errors();
}

TEST_P(ServiceTest, EveryBadRequestGetsItsJsonError) {
  service = start();
  Player ann = signUp("Ann");
  // A valid replay, so that a case using it can fail only for the field it tests: the negative
  // score, or a replay sent to a count board.
  const std::string goodReplay = base64(winOn("easy", 30));
  // Each call makes a new request id, or a case could be answered as a repeat of an earlier one
  // instead of being checked.
  auto score = [&](const std::string& fields) { return R"({"request":")" + requestId() + "\"," + fields + "}"; };
  struct Case {
    std::string method, path, body;
    int status;
    std::string error;  // a part of it
  };
  // Several values sit just past a limit. 9223372036854775808 is one more than a signed 64-bit
  // integer holds, and n=0 and n=101 are the neighbours of 1 to 100. The oversized replay is 256
  // KiB and one byte, about 341 KiB in base64, which stays under the 512 KiB body limit and so
  // meets the replay's own check. The 600 KiB of spaces gets 413, which shows that size is judged
  // before the JSON.
  const std::vector<Case> cases = {
      {"POST", "/v1/players", "{\"player\":", 400, "not JSON"},
      {"POST", "/v1/players", "[1,2]", 400, "JSON object"},
      {"POST", "/v1/players", R"({"player":"0123456789abcdef0123456789abcdef","name":"A"})", 400, "missing field \"token\""},
      {"POST", "/v1/players", R"({"player":12,"token":"x","name":"A"})", 400, "\"player\" must be a string"},
      {"POST", "/v1/players", R"({"player":"0123456789ABCDEF0123456789ABCDEF","token":")" + std::string(64, 'a') + R"(","name":"A"})",
       400, "32 lowercase hex"},
      {"POST", "/v1/players", R"({"player":"0123456789abcdef0123456789abcdef","token":")" + std::string(64, 'a') + R"(","name":""})",
       400, "1 to 32 characters"},
      {"POST", "/v1/players", R"({"player":"0123456789abcdef0123456789abcdef","token":")" + std::string(64, 'a') + R"(","name":"a\nb"})",
       400, "control character"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days","score":1e40)"), 400, "whole number"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days","score":9223372036854775808)"), 400, "whole number"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days","score":2.5)"), 400, "whole number"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days","score":"7")"), 400, "whole number"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days")"), 400, "missing field \"score\""},
      {"POST", "/v1/scores", R"({"request":"short","leaderboard":"school-days","score":1})", 400, "\"request\""},
      {"POST", "/v1/scores", score(R"("leaderboard":"no-such-board","score":1)"), 404, "unknown leaderboard"},
      {"POST", "/v1/scores", score(R"("leaderboard":"fastest-catch-easy","score":30)"), 400, "needs the game's replay"},
      {"POST", "/v1/scores", score(R"("leaderboard":"fastest-catch-easy","score":30,"replay":"not base64!")"), 400, "base64"},
      {"POST", "/v1/scores", score(R"("leaderboard":"fastest-catch-easy","score":-1,"replay":")" + goodReplay + "\""), 400,
       "negative"},
      {"POST", "/v1/scores", score(R"("leaderboard":"school-days","score":1,"replay":")" + goodReplay + "\""), 400, "no replay"},
      {"POST", "/v1/scores",
       score(R"("leaderboard":"fastest-catch-easy","score":30,"replay":")" + base64(std::string(256 * 1024 + 1, 'x')) + "\""),
       413, "larger than 256 KiB"},
      {"POST", "/v1/scores", std::string(600 * 1024, ' '), 413, "larger than 512 KiB"},
      {"GET", "/v1/leaderboards/school-days/top?n=0", "", 400, "1 to 100"},
      {"GET", "/v1/leaderboards/school-days/top?n=101", "", 400, "1 to 100"},
      {"GET", "/v1/leaderboards/school-days/around?n=abc", "", 400, "1 to 100"},
      {"GET", "/v1/leaderboards/no-such-board/top", "", 404, "unknown leaderboard"},
      {"GET", "/v1/nothing-here", "", 404, ""},
  };
  for (auto& c : cases) {
    auto a = call(c.method, c.path, ann, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body.substr(0, 120);
    ASSERT_TRUE(a.body.is_object() && a.body.contains("error")) << c.path << " " << a.body;
    EXPECT_NE(a.body["error"].get<std::string>().find(c.error), std::string::npos) << a.body;
  }
  // None of it reached a board.
  EXPECT_EQ(call("GET", "/v1/leaderboards/school-days/top", ann).body["entries"], json::array());
}

TEST_P(ServiceTest, APlayerPastTheRateLimitIsToldToSlowDown) {
  // At a rate of 0.01 nothing noticeable comes back during the loop, so the burst of 5 is all Ann
  // has: of 8 calls 5 pass and 3 get 429. Her sign-up does not draw on it, or only 4 would pass.
  service = start({"--rate", "0.01", "--burst", "5"});
  Player ann = signUp("Ann"), bob = signUp("Bob");
  int ok = 0, limited = 0;
  for (int i = 0; i < 8; ++i) {
    auto a = call("GET", "/v1/achievements", ann);
    (a.status == 200 ? ok : limited) += 1;
    if (a.status == 429) {
      EXPECT_NE(a.body.value("error", "").find("slow down"), std::string::npos);
    }
  }
  EXPECT_EQ(ok, 5);
  EXPECT_EQ(limited, 3);
  EXPECT_EQ(call("GET", "/v1/achievements", bob).status, 200);  // the bucket is per player
}

TEST_P(ServiceTest, ADatabaseOfANewerServiceIsRefusedWithOneLine) {
  service = start();
  signUp("Ann");
  service->stop();
  if (GetParam() == Backend::Sqlite) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO schema_version (version) VALUES (999)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  } else {
    ASSERT_TRUE(runSql(db, "INSERT INTO schema_version (version) VALUES (999)"));
  }
  ServiceProcess refused({"--port", "0", "--db", db, "--data-dir", dir.path().string(), "--game", HP_STAND_IN_VERIFIER,
                          "--data-root", HP_DATA_ROOT});
  EXPECT_FALSE(refused.up());
  // stop gives a raw wait status, from which the exit code has to be taken.
  EXPECT_EQ(WEXITSTATUS(refused.stop()), 1);
  auto err = refused.errors();
  EXPECT_NE(err.find("schema version 999, newer than this service's 1"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_P(ServiceTest, TokensAreKeptOnlyAsTheirHash) {
  service = start();
  Player ann = signUp("Ann");
  service->stop();
  std::string kept;
  if (GetParam() == Backend::Sqlite) {
    std::stringstream bytes;
    // In SQLite's write-ahead mode fresh rows may still sit in the -wal file, so a search of the
    // main file alone could miss them. The main file goes first, and an absent -wal adds no bytes.
    for (auto file : {db, db + "-wal"}) bytes << std::ifstream(file, std::ios::binary).rdbuf();
    kept = bytes.str();
  } else {
    ASSERT_TRUE(runSql(db, "SELECT token_hash FROM players", &kept));
    EXPECT_EQ(kept.size(), 64u);
  }
  EXPECT_EQ(kept.find(ann.token), std::string::npos);
  EXPECT_EQ(service->errors().find(ann.token), std::string::npos);
}

// Both lines instantiate the same tests, so each TEST_P above runs once per backend, and the
// prefix lets a test filter pick one.
INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgresql, ServiceTest, ::testing::Values(Backend::Postgresql));

}  // namespace
}  // namespace hp::test
