// The real binary from the outside: flags, the start of the scene flow, a damaged store.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::runGame;

struct FlagCase {
  std::vector<std::string> args;
  int exitCode;
  const char* stdoutHas;
  const char* stderrHas;
};

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, ExitAsDocumented) {
  hp::test::TempDir dir;
  auto args = GetParam().args;
  args.insert(args.begin(), {"--data-dir", dir.path().string()});
  auto r = runGame(args);
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  EXPECT_NE(r.out.find(GetParam().stdoutHas), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(GetParam().stderrHas), std::string::npos) << r.err;
  if (GetParam().exitCode == 2) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Flags,
    ::testing::Values(FlagCase{{"--version"}, 0, "hallpass 0.", ""}, FlagCase{{"--help"}, 0, "--headless", ""},
                      FlagCase{{"--bogus"}, 2, "", "hallpass: "}, FlagCase{{"--frames", "-3"}, 2, "", "--frames"},
                      FlagCase{{"--log-level", "loud"}, 2, "", "--log-level"}));

TEST(Binary, FirstLaunchShowsTheNewsAndTheNextGoesStraightToTheMenu) {
  hp::test::TempDir dir;
  std::vector<std::string> args{"--headless", "--data-dir", dir.path().string(), "--frames", "30",
                                "--date-url", hp::test::LoopbackServer::closedPortUrl()};
  auto first = runGame(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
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
  std::ofstream(dir.path() / "settings.db") << "this is not a database, it is a note";
  auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--frames", "5", "--date-url",
                    hp::test::LoopbackServer::closedPortUrl()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int moved = 0;
  for (auto& f : std::filesystem::directory_iterator(dir.path()))
    moved += f.path().filename().string().starts_with("settings.db.corrupt-");
  EXPECT_EQ(moved, 1);
  EXPECT_NE(r.err.find("settings.db"), std::string::npos);
}

TEST(Binary, ABrokenDataFileStopsStartUpWithOneLineNamingIt) {
  hp::test::TempDir dir, data;
  std::filesystem::copy(HP_SOURCE_DIR "/data", data.path(), std::filesystem::copy_options::recursive);
  std::ofstream(data.path() / "net.toml") << "[date]\nurl = \"http://x/\nconnect_timeout_ms = 3\n";
  auto r =
      runGame({"--headless", "--data-dir", dir.path().string(), "--data-root", data.path().string(), "--frames", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("net.toml:2:"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(Binary, TheDateComesFromTheServerNamedOnTheCommandLine) {
  hp::test::TempDir dir;
  hp::test::LoopbackServer server;
  server.setResponse(200, {{"Date", "Tue, 01 Mar 2022 12:00:00 GMT"}});
  auto r = runGame({"--headless", "--data-dir", dir.path().string(), "--frames", "5", "--date-url", server.url()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(server.requestCount(), 1);  // the wallet's day check at start asked it
  EXPECT_EQ(r.err.find("network date unavailable"), std::string::npos) << r.err;
}

}  // namespace
