// The local game service's file: what it is told survives a restart (achievements with their time,
// the best score per leaderboard by that board's order, the latest scores), a file it cannot read is
// moved aside with one warning, and a data directory it cannot use leaves nobody signed in.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/gameservices/local_service.h"
#include "scenes/game_services.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::gameservices::ErrorKind;
using hp::gameservices::LocalService;
using hp::gameservices::ScoreEntry;

// Whole seconds since the epoch, the unit the service's stored times are compared in.
std::int64_t now() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The service as a game sees it: signed in, each request answered at a later pump.
struct Service {
  // The tests let this go out of scope and build another on the same file to play a restart.
  LocalService service;
  std::vector<ErrorKind> answers;

  // Signs in and pumps until that is answered, so a test can submit straight away. The answer
  // itself is ignored; tests that care ask isSignedIn().
  explicit Service(const fs::path& file, hp::gameservices::Availability availability = {})
      : service(hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"), {file, availability}) {
    service.signIn([](bool) {});
    pump();
  }
  // Two pumps, because an answer is given no sooner than the second pump after its request. One
  // call therefore delivers the answers to everything sent before it.
  void pump() {
    service.pump();
    service.pump();
  }
  // The callback keeps a pointer to this object, so a Service must stay where it is while answers
  // are outstanding.
  LocalService::SubmitDone record() {
    return [this](bool, ErrorKind kind) { answers.push_back(kind); };
  }
  void score(const char* board, std::int64_t score) { service.submitScore(score, board, {}, record()); }
  void unlock(const char* id) { service.submitAchievement(id, record()); }
};

std::vector<std::int64_t> scores(const std::vector<ScoreEntry>& entries) {
  std::vector<std::int64_t> out;
  for (auto& e : entries) out.push_back(e.score);
  return out;
}

TEST(ServicesStore, TheBestScorePerLeaderboardSurvivesARestart) {
  // The scores go out in the listed order, and best is what the board's own ordering should pick
  // from them.
  struct Case {
    const char* board;
    std::vector<std::int64_t> submitted;
    std::int64_t best;
  };
  // Ten submissions in all (4 + 1 + 3 + 2), matching the ten Success answers below: a repeated or
  // worse score is accepted too. The negative pair shows that the best is not measured against a
  // starting zero, since -2 wins over -7.
  const Case cases[] = {
      {"fastest-catch-easy", {90, 75, 80, 75}, 75},  // times: the lowest is the best
      {"fastest-catch-hard", {200}, 200},
      {"school-days", {3, 5, 4}, 5},                 // counts: the highest
      {"attendance-streak", {-2, -7}, -2},
  };
  hp::test::TempDir dir;
  auto t0 = now();
  {
    Service s(dir / "gameservices.db");
    for (const Case& c : cases)
      for (auto score : c.submitted) s.score(c.board, score);
    s.pump();
    EXPECT_EQ(s.answers, std::vector<ErrorKind>(10, ErrorKind::Success));
  }
  Service again(dir / "gameservices.db");
  EXPECT_TRUE(again.service.isSignedIn());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    auto best = again.service.best(c.board);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, c.best);
    // The exact second is unknown, so the stored time is held between the clock before the first
    // submission and the clock now.
    EXPECT_GE(best->at, t0);
    EXPECT_LE(best->at, now());
    // Recent scores keep duplicates and worse results: 90, 75, 80, 75 comes back as 75, 80, 75,
    // 90.
    std::vector<std::int64_t> newestFirst(c.submitted.rbegin(), c.submitted.rend());
    EXPECT_EQ(scores(again.service.recent(c.board)), newestFirst);
  }
  // A board that was never sent a score has no best at all, rather than a zero.
  EXPECT_FALSE(again.service.best("fastest-catch-normal"));
}

TEST(ServicesStore, OnlyTheLatestScoresAreKept) {
  hp::test::TempDir dir;
  const auto kKept = hp::gameservices::ServiceStore::kRecentScores;
  {
    Service s(dir / "gameservices.db");
    // Three more than are kept, with each score equal to its position, so the survivors show which
    // were dropped: 1, 2 and 3 go and 4 is the oldest left.
    for (std::int64_t i = 1; i <= std::int64_t(kKept) + 3; ++i) s.score("school-days", i);
    s.pump();
    // Checked before the restart as well, so the limit holds in the running service and not only
    // after loading.
    EXPECT_EQ(s.service.recent("school-days").size(), kKept);
  }
  Service again(dir / "gameservices.db");
  auto recent = scores(again.service.recent("school-days"));
  ASSERT_EQ(recent.size(), kKept);
  EXPECT_EQ(recent.front(), std::int64_t(kKept) + 3);
  EXPECT_EQ(recent.back(), 4);
  EXPECT_EQ(again.service.best("school-days")->score, std::int64_t(kKept) + 3);
}

TEST(ServicesStore, AchievementsKeepTheTimeOfTheirFirstUnlock) {
  hp::test::TempDir dir;
  std::int64_t unlockedAt = 0;
  {
    Service s(dir / "gameservices.db");
    s.unlock("night-watch");
    // The repeat is answered as already submitted, and an id outside the catalog is refused and
    // must leave nothing in the file.
    s.unlock("night-watch");
    s.unlock("no-such-achievement");
    s.pump();
    EXPECT_EQ(s.answers, (std::vector<ErrorKind>{ErrorKind::Success, ErrorKind::AchievementAlreadySubmitted,
                                                 ErrorKind::AchievementSubmitFailed}));
    unlockedAt = *s.service.unlockedAt("night-watch");
  }
  Service again(dir / "gameservices.db");
  // Comparing the optional with a plain value also fails when it is empty, so this checks both
  // that the unlock is there and that its time is unchanged.
  EXPECT_EQ(again.service.unlockedAt("night-watch"), unlockedAt);
  EXPECT_FALSE(again.service.unlockedAt("no-such-achievement"));
}

// Every answer waits for a pump after the one that follows its request.
TEST(ServicesStore, AnswersComeAtTheSecondPumpInTheOrderOfTheirRequests) {
  LocalService service(hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"), {});
  std::vector<std::string> heard;
  service.signIn([&](bool ok) { heard.push_back(ok ? "signed in" : "not signed in"); });
  // Sent before the sign-in has been answered, so it is refused with NotSignedIn even though the
  // sign-in ahead of it succeeds.
  service.submitAchievement("night-watch", [&](bool, ErrorKind k) { heard.push_back(hp::gameservices::errorKindName(k)); });
  service.pump();
  EXPECT_TRUE(heard.empty());
  service.pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"signed in", "NotSignedIn"}));
}

// Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
// statement, so the file is complete before a service opens it.
void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Goes straight to SQLite, past the service, to make files the service would not write itself.
// Opening creates the file if it is missing, and one string may hold several statements.
void rawSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// rfind(prefix, 0) == 0 means "starts with". The result is sorted because a directory iterator
// promises no order; a name also comes before longer names that begin with it, so the first entry
// is predictable.
std::vector<fs::path> movedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("gameservices.db.corrupt-", 0) == 0) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> warningsSince(std::uint64_t mark) {
  std::vector<std::string> out;
  for (auto& l : hp::Log::get().since(mark))
    if (l.level == hp::LogLevel::Warning) out.push_back(l.text);
  return out;
}

TEST(ServicesStore, AnUnreadableFileIsMovedAsideWithOneWarning) {
  hp::test::TempDir dir;
  const fs::path file = dir / "gameservices.db";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The cases fail at different depths. The damaged database passes for SQLite by its first 16
  // bytes; the explicit length keeps the zero byte that ends that header, which a plain C string
  // would lose. The notes table sits in a sound database whose user_version is still the default
  // 0, so version 0 with foreign tables must not pass for a new store. The last SQL cases have a
  // version the service accepts but tables or values it can't use.
  const Case cases[] = {
      {"text", [&] { writeBytes(file, "not a database at all, but long enough to have a header"); }},
      {"a damaged database", [&] { writeBytes(file, std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f')); }},
      {"another program's database", [&] { rawSql(file, "CREATE TABLE notes(text TEXT)"); }},
      {"a newer version", [&] { rawSql(file, "PRAGMA user_version = 9"); }},
      {"our version without our tables", [&] { rawSql(file, "CREATE TABLE player(x); PRAGMA user_version = 1"); }},
      {"a score that is not a number",
       [&] {
         { Service s(file); }
         // Starts from a real store, already closed by the inner block. The new columns have no
         // type, so SQLite keeps 'many' as text instead of converting or rejecting it.
         rawSql(file, "DROP TABLE best_scores; CREATE TABLE best_scores(leaderboard, score, at);"
                      "INSERT INTO best_scores VALUES ('school-days', 'many', 0)");
       }},
      {"a directory in its place", [&] { fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the directory so that a file moved aside by the previous case is not counted for
    // this one.
    for (auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    c.make();
    // Taken after the bad file is made, because one case runs a whole service to make it and its
    // log lines must not count.
    auto mark = hp::Log::get().mark();
    {
      Service s(file);
      auto warnings = warningsSince(mark);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].rfind("game services file " + file.string() + " is unreadable (", 0), 0u) << warnings[0];
      EXPECT_NE(warnings[0].find("and started with no achievements or scores"), std::string::npos) << warnings[0];
      auto moved = movedAside(dir.path());
      ASSERT_FALSE(moved.empty());
      EXPECT_NE(warnings[0].find(moved[0].string()), std::string::npos);
      EXPECT_TRUE(s.service.isSignedIn());
      // The replacement has to be a working store at the same path: this unlock must survive the
      // reopening below, which must also pass without a second warning.
      s.unlock("night-watch");
      s.pump();
    }
    mark = hp::Log::get().mark();
    Service again(file);
    EXPECT_TRUE(again.service.unlockedAt("night-watch"));
    EXPECT_TRUE(warningsSince(mark).empty());
  }
}

TEST(ServicesStore, AZeroLengthFileIsANewStoreWithoutWarning) {
  hp::test::TempDir dir;
  // SQLite reads an empty file as an empty database, so this is treated like a first run and not
  // like the damaged files above.
  writeBytes(dir / "gameservices.db", "");
  auto mark = hp::Log::get().mark();
  Service s(dir / "gameservices.db");
  EXPECT_TRUE(s.service.isSignedIn());
  EXPECT_TRUE(warningsSince(mark).empty());
  EXPECT_TRUE(movedAside(dir.path()).empty());
}

// A disk problem follows a fresh file too: nothing is moved, one error line says why, and nobody
// can sign in this run.
TEST(ServicesStore, AnUnusableDataDirectoryLeavesNobodySignedIn) {
  hp::test::TempDir dir;
  // A plain file takes the directory's name, so creating the directory fails whatever rights the
  // user has.
  writeBytes(dir / "data", "a file where the data directory should be");
  auto mark = hp::Log::get().mark();
  LocalService service(hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"), {dir / "data" / "gameservices.db"});
  // Starts as true so that the false expected below can only come from the callback having run.
  bool answer = true;
  service.signIn([&](bool ok) { answer = ok; });
  service.pump();
  service.pump();
  EXPECT_FALSE(answer);
  EXPECT_FALSE(service.isSignedIn());
  std::vector<std::string> errors;
  for (auto& l : hp::Log::get().since(mark))
    if (l.level == hp::LogLevel::Error) errors.push_back(l.text);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("cannot create " + (dir / "data").string() + ": ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("nobody can sign in to the game services this run"), std::string::npos);
}

// A file this user may not read is no damage: nothing is moved and what it holds stays for the
// next run that may read it.
TEST(ServicesStore, AFileThisUserMayNotReadIsAnOpenErrorAndNothingMoves) {
  hp::test::TempDir dir;
  const fs::path file = dir / "gameservices.db";
  { Service(file).unlock("night-watch"); }
  fs::permissions(file, fs::perms::none);
  // Permissions don't hold back a superuser, so the open is tried as an ordinary user, and the
  // test is skipped where there is none. The store's error text is returned from there to be
  // compared here.
  std::string error = hp::test::asPlainUser(dir.path(), [&] {
    auto r = hp::gameservices::ServiceStore::open(file);
    return r.store ? std::string("opened") : r.error;
  });
  if (error == hp::test::kNoPlainUser) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(error, "cannot open game services file " + file.string() + ": may not read and write " + file.string() +
                       " (Permission denied)");
  EXPECT_TRUE(movedAside(dir.path()).empty());
  // Access is restored before the last check, which shows that the failed open left the
  // achievement in the file.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(Service(file).service.unlockedAt("night-watch"));
}

}  // namespace
