// The real binary from the outside: flags, the start of the scene flow, a damaged store.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/prefs.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::runGame;

// One command line and what the run must give back. stdoutHas and stderrHas are fragments looked
// for inside the two streams, so a case passes with more text around them.
struct FlagCase {
  std::vector<std::string> args;
  int exitCode;
  const char* stdoutHas;
  const char* stderrHas;
};

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, ExitAsDocumented) {
  hp::test::TempDir dir;
  // A copy, because GetParam() returns a const reference and the insertion below has to change the
  // list.
  auto args = GetParam().args;
  // The temporary data directory goes in front of the case's own flags, so the store and log of a
  // case that really starts the game land there and vanish with it.
  args.insert(args.begin(), {"--data-dir", dir.path().string()});
  auto r = runGame(args);
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  EXPECT_NE(r.out.find(GetParam().stdoutHas), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(GetParam().stderrHas), std::string::npos) << r.err;
  // Exit code 2 marks a refused command line in this table. The refusal must be exactly one line,
  // so a usage text printed along with the error would fail here.
  if (GetParam().exitCode == 2) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The cases that start the game carry --headless and --frames 1, so they end by themselves. The
// help case with the key list spans a line break and the indent after it, so it checks the layout
// too. The online services case asks for a clean exit, not for an answer from its URL.
INSTANTIATE_TEST_SUITE_P(
    Cli, Flags,
    ::testing::Values(FlagCase{{"--version"}, 0, "hallpass 0.", ""}, FlagCase{{"--help"}, 0, "--headless", ""},
                      FlagCase{{"--help"}, 0, "Keys in a window (gamepad in brackets):\n  Left/A, Right/D", ""},
                      FlagCase{{"--bogus"}, 2, "", "hallpass: "}, FlagCase{{"--frames", "-3"}, 2, "", "--frames"},
                      FlagCase{{"--log-level", "loud"}, 2, "", "--log-level"},
                      FlagCase{{"--date-url", ""}, 2, "", "--date-url: an empty URL names no server"},
                      // Every profile the help names is taken; one it does not name is refused.
                      FlagCase{{"--ads", "desktop", "--headless", "--frames", "1"}, 0, "", ""},
                      FlagCase{{"--ads", "sometimes"}, 2, "", "--ads"},
                      // The game services: the three of this machine by name, an online one by URL.
                      FlagCase{{"--services", "http://127.0.0.1:1", "--headless", "--frames", "1"}, 0, "", ""},
                      FlagCase{{"--services", "ftp://127.0.0.1:1"}, 2, "", "want online, offline, failing or an http:// URL"},
                      FlagCase{{"--services", "http://"}, 2, "", "--services"}));

// Both runs use the same data directory and the same arguments, so what the first one stored is
// the reason the second takes another way.
TEST(Binary, FirstLaunchShowsTheNewsAndTheNextGoesStraightToTheMenu) {
  hp::test::TempDir dir;
  // The frame limit ends a run that gets no input; 30 frames must be enough to get past the Entry
  // scene. The date URL keeps the result independent of a real date server.
  std::vector<std::string> args{"--headless", "--data-dir", dir.path().string(), "--frames", "30",
                                "--date-url", hp::test::LoopbackServer::closedPortUrl()};
  auto first = runGame(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The order of the scenes is read from the log on stderr by comparing text positions. Both
  // positions must be found before they are compared: npos is the largest value of its type, so a
  // missing news line would still pass as coming after Entry.
  auto entry = first.err.find("scene 'Entry' loaded");
  auto news = first.err.find("scene 'WhatsNew' loaded");
  ASSERT_NE(entry, std::string::npos) << first.err;
  ASSERT_NE(news, std::string::npos) << first.err;
  EXPECT_LT(entry, news);
  EXPECT_EQ(first.err.find("scene 'Menu' loaded"), std::string::npos);  // the news waits for the player
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.db"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "hallpass.log"));

  auto second = runGame(args);  // the news version was stored by the first run
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find("scene 'Menu' loaded"), std::string::npos) << second.err;
}

TEST(Binary, ADamagedStoreIsMovedAsideAndTheGameStarts) {
  hp::test::TempDir dir;
  // Plain text under the store's name: the file exists and can be read, but it is no database.
  std::ofstream(dir.path() / "settings.db") << "this is not a database, it is a note";
  auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--frames", "5", "--date-url",
                    hp::test::LoopbackServer::closedPortUrl()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // starts_with gives a bool, which adds 0 or 1 for each file. Exactly one match is wanted, so
  // neither a store left in place nor one moved twice passes.
  int moved = 0;
  for (auto& f : std::filesystem::directory_iterator(dir.path()))
    moved += f.path().filename().string().starts_with("settings.db.corrupt-");
  EXPECT_EQ(moved, 1);
  EXPECT_NE(r.err.find("settings.db"), std::string::npos);
  // Said before the log file could be opened, and in it all the same.
  std::ostringstream log;
  // This streams the whole file into a string. A missing or empty log leaves the string empty, and
  // the search below then fails.
  log << std::ifstream(dir.path() / "hallpass.log").rdbuf();
  EXPECT_NE(log.str().find("settings.db.corrupt-"), std::string::npos) << log.str();
}

// The data folder is copied first, so the damage is done to a copy and the source tree stays as it
// is.
TEST(Binary, ABrokenDataFileStopsStartUpWithOneLineNamingIt) {
  hp::test::TempDir dir, data;
  std::filesystem::copy(HP_SOURCE_DIR "/data", data.path(), std::filesystem::copy_options::recursive);
  // The url string on the second line has no closing quote, which is why the message must point at
  // net.toml:2:. Opening the stream drops the copied content, so these three lines are the whole
  // file.
  std::ofstream(data.path() / "net.toml") << "[date]\nurl = \"http://x/\nconnect_timeout_ms = 3\n";
  // The frame limit is there for the failing case: if the broken file were accepted, the run would
  // still end.
  auto r =
      runGame({"--headless", "--data-dir", dir.path().string(), "--data-root", data.path().string(), "--frames", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("net.toml:2:"), std::string::npos) << r.err;
}

// A value the game cannot work with, or a level outside the data folder, stops it the same way.
TEST(Binary, AnOutOfRangeValueOrAForeignLevelStopsStartUpWithOneLine) {
  // An edit to one shipped data file: `from` is replaced by `to`, and `says` is the message
  // expected after the data folder's path.
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* says;
  };
  // The messages hold the line and column of the value, not of the key: "connect_timeout_ms" takes
  // 18 columns and " = " three more, so the 0 stands in column 22; the quote after "level = "
  // stands in column 9. Adding lines above these keys in the shipped files, or changing the
  // values, means updating this table.
  const Case cases[] = {
      {"net.toml", "connect_timeout_ms = 3000", "connect_timeout_ms = 0",
       "net.toml:4:22: 'date.connect_timeout_ms' must be from 100 to 5000, not 0"},
      {"tuning.toml", "level = \"levels/school.txt\"", "level = \"/dev/zero\"",
       "tuning.toml:5:9: 'level' must be a path inside the data folder, not an absolute one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    hp::test::TempDir dir, data;
    std::filesystem::copy(HP_SOURCE_DIR "/data", data.path(), std::filesystem::copy_options::recursive);
    std::ifstream in(data / c.file);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // If the shipped file no longer holds `from`, find returns npos and replace throws
    // std::out_of_range. The test then fails here instead of running the game on unchanged data.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(data / c.file, std::ios::trunc) << text;
    auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--data-root",
                                       data.path().string(), "--frames", "5", "--date-url",
                                       hp::test::LoopbackServer::closedPortUrl()});
    EXPECT_EQ(r.exitCode, 1);
    // Log lines may come before the message, so the comparison starts at "hallpass: ". From there
    // to the end the text must match exactly, which means nothing may be printed after it.
    auto at = r.err.find("hallpass: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(at), "hallpass: " + data.path().string() + "/" + c.says + "\n");
  }
}

}  // namespace

namespace {

// The date URL comes from the command line: its log line (stderr and file) keeps no password or token,
// and no control character in it splits the line.
TEST(Binary, TheDateUrlIsLoggedWithoutSecretsOnOneLine) {
  hp::test::TempDir dir;
  hp::test::LoopbackServer server;
  server.setResponse(200, {{"Date", "not a date"}});  // a failure whose line names the URL after a request
  // One piece for each part of a URL that can carry private data: the user information, the query
  // and the fragment.
  const std::string secrets[] = {"user:hunter2@", "?token=s3cret", "#frag"};
  std::string url = server.url();
  // The user information belongs right before the host, three characters after the start of "://".
  // The line break added below would start a second log line if it were written as it is.
  url.insert(url.find("://") + 3, secrets[0]);
  url += "when" + secrets[1] + "\r\n[error] forged line" + secrets[2];
  auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--frames", "5", "--date-url", url});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream file(dir.path() / "hallpass.log");
  std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const std::string& text : {r.err, logged}) {
    SCOPED_TRACE(text);
    // This check comes first for a reason: the ones below look for missing text and would pass on
    // an empty log.
    EXPECT_NE(text.find("network date unavailable: GET http://127.0.0.1:"), std::string::npos);
    for (const char* secret : {"hunter2", "s3cret", "frag"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The forged words may not begin a line of their own; whether they appear inside the real line
    // is left open.
    EXPECT_EQ(text.find("\n[error] forged"), std::string::npos);
  }
}

TEST(Binary, TheDateComesFromTheServerNamedOnTheCommandLine) {
  hp::test::TempDir dir;
  hp::test::LoopbackServer server;
  server.setResponse(200, {{"Date", "Tue, 01 Mar 2022 12:00:00 GMT"}});
  auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--frames", "5", "--date-url", server.url()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(server.requestCount(), 1);  // the wallet's day check at start asked it
  // A request alone does not prove that the answer was usable, so the failure line must be absent
  // as well.
  EXPECT_EQ(r.err.find("network date unavailable"), std::string::npos) << r.err;
}

// libcurl is opened on the first request: a machine where it cannot be opened plays on, as without a
// network, and says why.
TEST(Binary, WithoutLibcurlTheGamePlaysOfflineAndSaysWhy) {
  hp::test::TempDir dir;
  // The loader looks in LD_LIBRARY_PATH before the system's folders, so this text file is found
  // ahead of a real libcurl. The data directory is a subfolder, which keeps the store apart from
  // it.
  std::ofstream(dir / "libcurl.so.4") << "not a library";
  hp::test::LoopbackServer server;
  server.setResponse(200, {{"Date", "Tue, 01 Mar 2022 12:00:00 GMT"}});
  hp::test::ProcessOptions opt;
  opt.env = {"LD_LIBRARY_PATH=" + dir.path().string()};
  auto r = runGame({"--headless", "--data-dir", (dir / "user").string(), "--frames", "5", "--date-url", server.url()}, opt);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The server was ready to answer, so a count of zero shows that the run gave up before it sent a
  // request.
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_NE(r.err.find("network date unavailable: GET " + server.url() + ": no HTTP client (" + (dir / "libcurl.so.4").string()),
            std::string::npos) << r.err;
}

// Each request is made by the helper hallpass-fetch beside the binary (or in <prefix>/lib/hallpass): a
// binary without it plays on, as without a network, and says where it looked.
TEST(Binary, WithoutItsHttpHelperTheGamePlaysOfflineAndSaysWhy) {
  hp::test::TempDir dir;
  const auto binary = dir / "hallpass";
  // The binary is copied alone into an empty folder, so no helper lies beside it. It is started by
  // its path through runProcess, because the place of the binary is what this test changes.
  std::filesystem::copy_file(hp::test::gameBinary(), binary);
  hp::test::LoopbackServer server;
  server.setResponse(200, {{"Date", "Tue, 01 Mar 2022 12:00:00 GMT"}});
  auto r = hp::test::runProcess(binary, {"--headless", "--data-dir", (dir / "user").string(), "--frames", "5",
                                         "--date-url", server.url()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(server.requestCount(), 0);
  // The expected text stops after " or ": the second place searched is not compared.
  EXPECT_NE(r.err.find("network date unavailable: GET " + server.url() + ": no HTTP client (no helper at " +
                       (dir / "hallpass-fetch").string() + " or "),
            std::string::npos) << r.err;
}

}  // namespace

namespace {

// The arguments of a short run on the given directory. The second entry is --data-dir, and the
// test below relies on that position to tell these launches from the autoplay one.
std::vector<std::string> headlessIn(const std::filesystem::path& dir) {
  return {"--headless", "--data-dir", dir.string(), "--frames", "5", "--date-url",
          hp::test::LoopbackServer::closedPortUrl()};
}

// Reads in binary mode, so two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string fileText(const std::filesystem::path& p) {
  std::ostringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

// Counts line ends, so a last line without one is not counted.
std::size_t lineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(Binary, LaunchesBesideARunningGameLeaveItsLogAlone) {
  hp::test::TempDir dir;
  auto running = hp::Prefs::open(dir / "settings.db");  // this test is the running game
  // `running` has to live until the end of the test: it is what keeps the store open while the
  // launches below try to use it.
  ASSERT_TRUE(running.prefs) << running.error;
  std::ofstream(dir / "hallpass.log") << "[info] the running game's log\n";
  const std::vector<std::vector<std::string>> launches = {
      headlessIn(dir.path()),
      headlessIn(dir.path()),
      {"--headless", "--autoplay", "--games", "1", "--seed", "3", "--game-time-limit", "2", "--data-dir",
       dir.path().string()},
  };
  for (const auto& args : launches) {
    auto r = runGame(args);
    // The autoplay launch may end in its own way, so its exit code and output are not compared.
    // The log checks below hold for all three launches.
    if (args[1] != "--autoplay") {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.err, "hallpass: the settings in " + dir.path().string() + " are open in another running copy; close that one first\n");
    }
    EXPECT_EQ(fileText(dir / "hallpass.log"), "[info] the running game's log\n");
    // A launch that set the old log aside before it found the store in use would leave this file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "hallpass.log.1"));
  }
}

// Files of the data directory that this user may not read: start-up stops with one line naming the
// file, and nothing is moved, created or given (no fresh store, no second welcome gift).
TEST(Binary, AStoreFileThisUserMayNotReadStopsStartUp) {
  for (const char* name : {"settings.db", "gameservices.db"}) {
    SCOPED_TRACE(name);
    hp::test::TempDir dir;
    // A normal first run creates both files. Without it there would be nothing to lock away, and
    // permissions() would throw on a missing file.
    auto first = runGame(headlessIn(dir.path()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::filesystem::permissions(dir / name, std::filesystem::perms::none);
    std::vector<std::string> before;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) before.push_back(e.path().filename().string());
    const std::string settings = fileText(dir / "settings.db"), log = fileText(dir / "hallpass.log");
    // The callback hands back one string, so the exit code and stderr are joined: a run that exits
    // with 1 starts with "1 hallpass: ". Another user is needed because root can read a file
    // whatever its permission bits say.
    std::string err = hp::test::asPlainUser(dir.path(), [&] {
      auto r = runGame(headlessIn(dir.path()));
      return std::to_string(r.exitCode) + " " + r.err;
    });
    if (err == hp::test::kNoPlainUser) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(err.rfind("1 hallpass: cannot open ", 0), 0u) << err;
    EXPECT_NE(err.find((dir / name).string() + " (Permission denied)"), std::string::npos) << err;
    EXPECT_EQ(lineCount(err), 1u) << err;
    // Reading is allowed again before the contents are compared with the copies taken earlier.
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::vector<std::string> after;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) after.push_back(e.path().filename().string());
    // directory_iterator gives the names in no fixed order, so both lists are sorted before they
    // are compared.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(fileText(dir / "settings.db"), settings);
    EXPECT_EQ(fileText(dir / "hallpass.log"), log);
  }
}

TEST(Binary, AStoreThatCannotCommitStopsStartUp) {
  hp::test::TempDir dir;
  auto first = runGame(headlessIn(dir.path()));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // SQLite uses this name for the shared-memory file beside a database. The first run left a good
  // store, so the directory standing in that place is the one obstacle to the second run.
  std::filesystem::create_directory(dir / "settings.db-shm");
  auto r = runGame(headlessIn(dir.path()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "hallpass: cannot open settings file " + (dir / "settings.db").string() + ": " +
                       (dir / "settings.db-shm").string() + " is not a regular file\n");
  // The obstacle must still be there: start-up reports it and does not clear it away.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.db-shm"));
}

}  // namespace
