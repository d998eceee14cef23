// The settings store on a real SQLite file: round trips, type rules, deletes, the clean frame,
// recovery from unreadable files, the lock against a second process and a disk that refuses writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::Prefs;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs SQL on the file behind the store's back, the way another program would.
void rawSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(msg);
}

bool sameBits(const Prefs::Value& a, const Prefs::Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

std::vector<std::string> warningsSince(std::uint64_t mark) {
  std::vector<std::string> out;
  for (const auto& e : hp::Log::get().since(mark))
    if (e.level >= hp::LogLevel::Warning) out.push_back(e.text);
  return out;
}

class PrefsFile : public ::testing::Test {
 protected:
  std::unique_ptr<Prefs> open() {
    auto r = Prefs::open(file);
    if (!r.prefs) throw std::runtime_error(r.error);
    return std::move(r.prefs);
  }
  // An emptied directory with a store of one committed key, closed cleanly.
  void freshStoreWith(const std::string& key, std::int32_t value) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    auto p = open();
    p->setInt(key, value);
    if (!p->save()) throw std::runtime_error("cannot commit " + key);
  }
  // Files in the directory whose names start with `prefix`.
  std::vector<fs::path> filesStartingWith(std::string_view prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  hp::test::TempDir dir;
  fs::path file = dir / "settings.db";
};

TEST_F(PrefsFile, MissingKeysReadAsTheirDefaults) {
  auto p = open();
  EXPECT_EQ(p->getInt("Game Settings - Sound", 7), 7);
  EXPECT_EQ(p->getFloat("Game Settings - Sound", 1.5f), 1.5f);
  EXPECT_EQ(p->getString("Game Settings - Sound", "none"), "none");
  EXPECT_FALSE(p->hasKey("Game Settings - Sound"));
  EXPECT_FALSE(p->dirty());
}

TEST_F(PrefsFile, EveryValueRoundTripsBitExactAcrossReopen) {
  const std::vector<std::pair<std::string, Prefs::Value>> cases = {
      {"int max", std::numeric_limits<std::int32_t>::max()},
      {"int min", std::numeric_limits<std::int32_t>::min()},
      {"int zero", 0},
      {"float negative zero", -0.0f},
      {"float nan with payload", std::bit_cast<float>(std::uint32_t{0x7fc12345})},
      {"float infinity", -std::numeric_limits<float>::infinity()},
      {"float smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"float tenth", 0.1f},
      {"string empty", std::string()},
      {"string cyrillic", std::string("Привет, школа")},
      {"string with nul", std::string("a\0b", 3)},
      {"string long", std::string(100000, 'x')},
      {"", std::string("the empty key")},
      {"Key", 1},
      {"key", 2},  // keys are case-sensitive
      {"'; DROP TABLE settings; --", std::string("quotes \" and '")},
      {std::string("key\0with nul", 12), 3},
  };
  {
    auto p = open();
    for (const auto& [key, v] : cases) {
      if (auto* i = std::get_if<std::int32_t>(&v)) p->setInt(key, *i);
      if (auto* f = std::get_if<float>(&v)) p->setFloat(key, *f);
      if (auto* s = std::get_if<std::string>(&v)) p->setString(key, *s);
    }
    ASSERT_TRUE(p->save());
  }
  auto p = open();
  ASSERT_EQ(p->values().size(), cases.size());
  for (const auto& [key, v] : cases) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(p->hasKey(key));
    EXPECT_TRUE(sameBits(p->values().find(key)->second, v));
  }
}

TEST_F(PrefsFile, ReadOfAnotherTypeGivesTheDefaultAndAWriteReplacesTheType) {
  struct Case {
    const char* name;
    std::function<void(Prefs&)> write;
    std::int32_t asInt;
    float asFloat;
    std::string asString;
  };
  const std::int32_t defInt = 11;
  const float defFloat = 2.5f;
  const std::string defString = "def";
  const std::vector<Case> cases = {
      {"int", [](Prefs& p) { p.setInt("k", 5); }, 5, defFloat, defString},
      {"float", [](Prefs& p) { p.setFloat("k", 1.25f); }, defInt, 1.25f, defString},
      {"string of digits", [](Prefs& p) { p.setString("k", "7"); }, defInt, defFloat, "7"},
      {"int then string", [](Prefs& p) { p.setInt("k", 5), p.setString("k", "x"); }, defInt, defFloat, "x"},
      {"string then float", [](Prefs& p) { p.setString("k", "x"), p.setFloat("k", 3.0f); }, defInt, 3.0f, defString},
      {"float, saved, then int", [](Prefs& p) { p.setFloat("k", 3.0f), p.save(), p.setInt("k", 0); }, 0, defFloat,
       defString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    auto check = [&](const Prefs& p) {
      EXPECT_TRUE(p.hasKey("k"));
      EXPECT_EQ(p.getInt("k", defInt), c.asInt);
      EXPECT_EQ(p.getFloat("k", defFloat), c.asFloat);
      EXPECT_EQ(p.getString("k", defString), c.asString);
    };
    {
      auto p = open();
      c.write(*p);
      check(*p);
      ASSERT_TRUE(p->save());
    }
    check(*open());
  }
}

TEST_F(PrefsFile, DeletesAndDeleteAllPersistInTheOrderTheyWereMade) {
  {
    auto p = open();
    for (const char* k : {"a", "b", "c"}) p->setInt(k, 1);
    ASSERT_TRUE(p->save());
    p->deleteKey("a");
    p->setInt("fresh", 1);
    p->deleteKey("fresh");  // never reaches the file
    ASSERT_TRUE(p->save());
  }
  {
    auto p = open();
    EXPECT_EQ(p->values().size(), 2u);
    EXPECT_FALSE(p->hasKey("a"));
    EXPECT_TRUE(p->hasKey("b") && p->hasKey("c"));
    p->deleteAll();
    p->setInt("b", 2);  // written after the deleteAll: survives it
    p->setString("d", "new");
    ASSERT_TRUE(p->save());
  }
  auto p = open();
  EXPECT_EQ(p->values().size(), 2u);
  EXPECT_EQ(p->getInt("b"), 2);
  EXPECT_EQ(p->getString("d"), "new");
}

TEST_F(PrefsFile, ACleanFrameWritesNothing) {
  auto p = open();
  auto snapshot = [&] { return readBytes(file) + "|" + readBytes(file.string() + "-wal"); };
  auto before = snapshot();
  for (int i = 0; i < 3; ++i) p->commitIfDirty();
  EXPECT_EQ(p->commitCount(), 0u);
  EXPECT_EQ(snapshot(), before);

  p->setInt("n", 1);
  p->setFloat("f", -0.0f);
  p->commitIfDirty();
  p->commitIfDirty();
  EXPECT_EQ(p->commitCount(), 1u);

  // Writing what is already stored changes nothing; +0 is not -0.
  before = snapshot();
  p->setInt("n", 1);
  p->setFloat("f", -0.0f);
  p->deleteKey("missing");
  EXPECT_FALSE(p->dirty());
  p->commitIfDirty();
  EXPECT_EQ(p->commitCount(), 1u);
  EXPECT_EQ(snapshot(), before);
  p->setFloat("f", 0.0f);
  p->commitIfDirty();
  EXPECT_EQ(p->commitCount(), 2u);
}

TEST_F(PrefsFile, UnreadableFileIsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  auto realStore = [&](int keys) {
    auto p = open();
    for (int i = 0; i < keys; ++i) p->setString("key " + std::to_string(i), std::string(100, 'v'));
    p->save();
  };
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"garbage bytes",
       [&] {
         std::string junk;
         for (int i = 0; i < 4096; ++i) junk += char(i * 37 + 11);
         writeBytes(file, junk);
       }},
      {"truncated database",
       [&] {
         realStore(200);
         fs::resize_file(file, fs::file_size(file) / 2);
       }},
      {"shorter than a header",
       [&] {
         realStore(1);
         fs::resize_file(file, 50);
       }},
      {"a flipped freelist head, which SQLite reports over several lines",
       [&] {
         realStore(200);
         std::string bytes = readBytes(file);
         bytes[32] ^= char(0xff);
         writeBytes(file, bytes);
       }},
      {"unknown schema version", [&] { realStore(1), rawSql(file, "PRAGMA user_version = 7"); }},
      {"another program's database", [&] { rawSql(file, "CREATE TABLE scores(name TEXT, points INT)"); }},
      {"our version marker on another layout",
       [&] { rawSql(file, "CREATE TABLE settings(name TEXT); PRAGMA user_version = 1"); }},
      {"a value of the wrong kind",
       [&] { realStore(1), rawSql(file, "INSERT INTO settings VALUES ('Shop : Goods', 'int', 'lots')"); }},
      {"a directory in place of the file",
       [&] {
         fs::create_directory(file);
         writeBytes(file / "inside.txt", "kept");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    c.make();
    std::string original = fs::is_directory(file) ? readBytes(file / "inside.txt") : readBytes(file);

    auto mark = hp::Log::get().mark();
    {
      auto p = open();
      EXPECT_TRUE(p->values().empty());
      auto warnings = warningsSince(mark);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
      EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];

      auto moved = filesStartingWith("settings.db.corrupt-");
      ASSERT_FALSE(moved.empty());
      EXPECT_TRUE((fs::is_directory(moved[0]) ? readBytes(moved[0] / "inside.txt") : readBytes(moved[0])) == original);
      p->setInt("after", 1);
      ASSERT_TRUE(p->save());
    }
    mark = hp::Log::get().mark();
    EXPECT_EQ(open()->getInt("after"), 1);
    EXPECT_TRUE(warningsSince(mark).empty());
  }
}

TEST_F(PrefsFile, LeftoverWalAndShmMoveAsideWithTheirDatabase) {
  writeBytes(file, std::string(2048, '\x5a'));
  writeBytes(file.string() + "-wal", "old wal");
  writeBytes(file.string() + "-shm", "old shm");
  auto p = open();
  auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(readBytes(moved[1].string()), "old shm");  // sorted: <name>, <name>-shm, <name>-wal
  EXPECT_EQ(moved[1].string(), moved[0].string() + "-shm");
  EXPECT_EQ(moved[2].string(), moved[0].string() + "-wal");
  EXPECT_EQ(readBytes(moved[2]), "old wal");
}

TEST_F(PrefsFile, RepeatedRecoveriesKeepEveryMovedFile) {
  for (const char* junk : {"first junk, long enough to be a header but not SQLite's......................",
                           "second junk, just as unreadable as the first one was before it.............."}) {
    writeBytes(file, junk);
    open();
  }
  auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_NE(readBytes(moved[0]), readBytes(moved[1]));
}

TEST_F(PrefsFile, ZeroLengthFileIsANewEmptyStoreWithoutWarning) {
  writeBytes(file, "");
  auto mark = hp::Log::get().mark();
  {
    auto p = open();
    EXPECT_TRUE(p->values().empty());
    p->setInt("x", 4);
    ASSERT_TRUE(p->save());
  }
  EXPECT_TRUE(warningsSince(mark).empty());
  EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
  EXPECT_EQ(open()->getInt("x"), 4);
}

TEST_F(PrefsFile, UnusableDataDirectoryIsAnOpenErrorAndTouchesNothing) {
  writeBytes(dir / "data", "a file where the data directory should be");
  auto r = Prefs::open(dir / "data" / "settings.db");
  EXPECT_FALSE(r.prefs);
  EXPECT_NE(r.error.find((dir / "data").string()), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_EQ(readBytes(dir / "data"), "a file where the data directory should be");
}

using hp::test::inChildProcess;

// A store that was killed after `commits` commits of its own, which then live only in its log.
void crashAfterCommits(const fs::path& file, int commits) {
  inChildProcess([&]() -> std::string {
    hp::Log::get().setStderr(false);
    auto r = Prefs::open(file);
    if (!r.prefs) return r.error;
    for (int i = 0; i < commits; ++i) {
      r.prefs->setInt("after " + std::to_string(i), i);
      r.prefs->save();
    }
    _exit(0);
  });
}

std::size_t walFrameBytes(const std::string& wal) {
  auto b = [&](int i) { return std::size_t(static_cast<unsigned char>(wal[std::size_t(i)])); };
  return 24 + (b(8) << 24 | b(9) << 16 | b(10) << 8 | b(11));
}

// SQLite deletes the log of an empty database file unread: the commits in it go aside, not away.
TEST_F(PrefsFile, AnEmptiedFileWhoseLogHoldsCommitsIsMovedAsideWithItsLog) {
  freshStoreWith("before", 1);
  crashAfterCommits(file, 3);
  const std::string log = readBytes(file.string() + "-wal");
  ASSERT_GT(log.size(), 32u);
  fs::resize_file(file, 0);

  auto mark = hp::Log::get().mark();
  auto p = open();
  EXPECT_TRUE(p->values().empty());
  auto warnings = warningsSince(mark);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file.string() + " is unreadable (empty, while its write-ahead log holds"),
            std::string::npos) << warnings[0];
  auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(fs::file_size(moved[0]), 0u);
  EXPECT_TRUE(readBytes(moved[0].string() + "-wal") == log);
  EXPECT_NE(warnings[0].find(moved[0].string()), std::string::npos) << warnings[0];
}

TEST_F(PrefsFile, SecondProcessIsRefusedWhileTheStoreIsOpen) {
  auto tryOpen = [&] {
    auto r = Prefs::open(file);
    return r.prefs ? std::string("opened") : r.error;
  };
  {
    auto p = open();
    p->setInt("mine", 1);
    p->save();
    EXPECT_EQ(inChildProcess(tryOpen), "the settings in " + dir.path().string() + " are open in another running copy; close that one first");
    EXPECT_EQ(p->getInt("mine"), 1);
  }
  EXPECT_EQ(inChildProcess(tryOpen), "opened");
}

TEST_F(PrefsFile, FilesThisUserMayNotUseAreAnOpenErrorAndNothingMoves) {
  const std::vector<std::string> unusable = {"settings.db", "settings.db-wal", "settings.db-shm"};
  for (const auto& name : unusable) {
    SCOPED_TRACE(name);
    freshStoreWith("Shop : Goods", 50);
    crashAfterCommits(file, 1);  // leaves a -wal and a -shm
    fs::permissions(dir / name, fs::perms::none);
    const std::string before = readBytes(file);
    std::string error = hp::test::asPlainUser(dir.path(), [&] {
      auto r = Prefs::open(file);
      return r.prefs ? std::string("opened") : r.error;
    });
    if (error == hp::test::kNoPlainUser) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_NE(error.find((dir / name).string() + " (Permission denied)"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
    EXPECT_TRUE(readBytes(file) == before);
  }
}

// The process may write files of at most `bytes` while this lives; bigger writes fail like a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(PrefsFile, RefusedCommitKeepsEveryChangeAndSucceedsLater) {
  auto p = open();
  p->setInt("kept", 1);
  ASSERT_TRUE(p->save());
  const std::string big(512 * 1024, 'b');
  auto mark = hp::Log::get().mark();
  {
    FileSizeLimit limit(64 * 1024);
    p->setString("big", big);
    p->deleteKey("kept");
    EXPECT_FALSE(p->save());
    EXPECT_TRUE(p->dirty());
    EXPECT_EQ(p->getString("big"), big);
    EXPECT_FALSE(p->hasKey("kept"));
    // The end-of-frame commit waits before trying again instead of failing every frame.
    for (int i = 0; i < 100; ++i) p->commitIfDirty();
    EXPECT_EQ(p->commitCount(), 1u);
  }
  auto lines = hp::Log::get().since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, hp::LogLevel::Error);
  EXPECT_NE(lines[0].text.find(file.string()), std::string::npos) << lines[0].text;

  ASSERT_TRUE(p->save());
  p.reset();
  p = open();
  EXPECT_EQ(p->getString("big"), big);
  EXPECT_FALSE(p->hasKey("kept"));
}

TEST_F(PrefsFile, AStoreThatCannotCommitAtOpenIsNotOpenedAndNothingMoves) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string errorHas;
    rlim_t writeLimit;  // the largest file the process may write while it opens
  };
  const fs::path shm = file.string() + "-shm";
  const std::vector<Case> cases = {
      {"its -shm is a directory", [&] { fs::create_directory(shm); }, shm.string() + " is not a regular file",
       RLIM_INFINITY},
      {"its -wal is a directory", [&] { fs::create_directory(file.string() + "-wal"); },
       file.string() + "-wal is not a regular file", RLIM_INFINITY},
      {"the disk takes no more bytes", [] {}, "disk I/O error", 0},
      // Room for the -shm, none for the next commit of a log that a crash left long.
      {"the disk takes no more of the log", [&] { crashAfterCommits(file, 20); }, "refuses every commit", 48 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshStoreWith("Shop : Goods", 50);
    c.make();
    Prefs::OpenResult r;
    {
      FileSizeLimit limit(c.writeLimit);
      r = Prefs::open(file);
    }
    EXPECT_FALSE(r.prefs);
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
    EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
    for (const char* suffix : {"-wal", "-shm"})
      if (fs::is_directory(file.string() + suffix)) fs::remove(file.string() + suffix);
    EXPECT_EQ(open()->getInt("Shop : Goods"), 50);  // all there for a run that can commit
  }
}

TEST_F(PrefsFile, TheLastCommitRefusedAtQuitIsOneErrorLineNamingWhatIsLost) {
  auto p = open();
  p->setInt("kept", 1);
  ASSERT_TRUE(p->save());
  FileSizeLimit limit(64 * 1024);
  p->deleteAll();
  p->setString("Shop : Goods note", std::string(512 * 1024, 'g'));
  p->setInt("Game_Shop : IncreaseSpeed", 3);
  auto mark = hp::Log::get().mark();
  EXPECT_FALSE(p->saveAtQuit());
  auto lines = hp::Log::get().since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, hp::LogLevel::Error);
  for (const char* part : {"settings not saved", "removal of every setting", "2 changed keys",
                           "\"Game_Shop : IncreaseSpeed\"", "\"Shop : Goods note\""})
    EXPECT_NE(lines[0].text.find(part), std::string::npos) << part << " in " << lines[0].text;
  EXPECT_EQ(lines[0].text.find("next try"), std::string::npos) << lines[0].text;
}

TEST_F(PrefsFile, ALogThatCannotBeReadInFullIsCopiedAsideWithOneWarning) {
  const fs::path wal = file.string() + "-wal";
  struct Case {
    const char* name;
    std::function<void(std::string& log)> damage;  // changes the log's bytes; null: deletes the log
    int keysLeft;
    bool warned;
  };
  auto flip = [](std::size_t at) { return [at](std::string& log) { log[at] ^= 0x5a; }; };
  const std::vector<Case> cases = {
      {"intact, as a crash leaves it", [](std::string&) {}, 6, false},
      {"a flipped byte in the first frame", [&](std::string& log) { flip(32 + 24 + 300)(log); }, 0, true},
      {"a flipped byte in the last commit",
       [&](std::string& log) { flip(log.size() - 100)(log); }, 5, true},
      {"a damaged header", flip(5), 0, true},
      {"cut after its third frame", [](std::string& log) { log.resize(32 + 3 * walFrameBytes(log)); }, 2, true},
      {"deleted", nullptr, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshStoreWith("before", 1);
    crashAfterCommits(file, 6);
    std::string log = readBytes(wal);
    ASSERT_GT(log.size(), 32u);
    if (c.damage) {
      c.damage(log);
      writeBytes(wal, log);
    } else {
      fs::remove(wal);
    }

    auto mark = hp::Log::get().mark();
    auto p = open();
    auto warnings = warningsSince(mark);
    EXPECT_EQ(p->getInt("before"), 1);
    int after = 0;
    for (int i = 0; i < 6; ++i) after += p->hasKey("after " + std::to_string(i));
    EXPECT_EQ(after, c.keysLeft);
    EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
    auto copies = filesStartingWith("settings.db-wal.corrupt-");
    if (!c.warned) {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
      EXPECT_TRUE(copies.empty());
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(wal.string()), std::string::npos) << warnings[0];
    ASSERT_EQ(copies.size(), c.damage ? 1u : 0u);
    if (c.damage) {
      EXPECT_TRUE(readBytes(copies[0]) == log);
      EXPECT_NE(warnings[0].find(copies[0].string()), std::string::npos) << warnings[0];
    }
    p.reset();
    mark = hp::Log::get().mark();
    open();
    EXPECT_TRUE(warningsSince(mark).empty());  // said once
  }
}

// The keys that the database file holds by itself, without its log: what a lost log would leave.
std::set<std::string> keysInFileAlone(const fs::path& file) {
  hp::test::TempDir aside;
  std::error_code ec;
  fs::copy_file(file, aside / "copy.db", ec);
  std::set<std::string> keys;
  sqlite3* db = nullptr;
  if (!ec && sqlite3_open_v2((aside / "copy.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT key FROM settings",
        [](void* out, int, char** row, char**) {
          static_cast<std::set<std::string>*>(out)->insert(row[0]);
          return 0;
        },
        &keys, nullptr);
  }
  sqlite3_close(db);
  return keys;
}

// The checkpoint runs beside the game: wait (generously) until the file holds `key` by itself.
bool fileAloneGets(const fs::path& file, const std::string& key) {
  for (int i = 0; i < 3000; ++i) {
    if (keysInFileAlone(file).count(key)) return true;
    usleep(10000);
  }
  return false;
}

TEST_F(PrefsFile, EveryFewHundredCommitsTheLogGoesIntoTheFile) {
  auto p = open();
  for (int i = 0; i < 300; ++i) {
    p->setInt("k" + std::to_string(i), i);
    ASSERT_TRUE(p->save());
  }
  EXPECT_TRUE(fileAloneGets(file, "k255"));
}

TEST_F(PrefsFile, AfterASceneLoadTheLogGoesIntoTheFile) {
  auto e = hp::test::makeEngine(open());
  for (const char* n : {"Entry", "Menu"}) e->scenes().add(n, [](hp::Engine&) {});
  e->loadFirstScene("Entry");
  e->prefs().setInt("chosen before the menu", 1);
  e->scenes().loadScene("Menu");
  e->frame(1.0f / 60);
  EXPECT_TRUE(fileAloneGets(file, "chosen before the menu"));
}

}  // namespace
