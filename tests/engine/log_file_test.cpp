// The log file in the data directory: only a regular file is ever written, a previous log is kept or
// left alone, and every line stays one line whatever it quotes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opens the log at `file` in a child, which the test gives up on after a few seconds: a log that
// waits forever fails here instead of hanging the suite. Returns "opened" or "refused", then each
// warning line the opening logged.
std::string openInChild(const fs::path& file) {
  return hp::test::inChildProcess([&] {
    alarm(5);
    hp::Log& log = hp::Log::get();
    log.setStderr(false);
    auto mark = log.mark();
    std::string out = log.openFile(file) ? "opened" : "refused";
    for (const auto& e : log.since(mark))
      if (e.level == hp::LogLevel::Warning) out += "\n" + e.text;
    hp::log::info("after the opening");
    log.closeFile();
    return out;
  });
}

TEST(LogFile, OnlyARegularFileIsWrittenAndAPreviousLogIsNeverWiped) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& log)> make;
    bool opened;
    const char* previousKept;  // what <log>.1 or, when the log was not opened, the log itself holds; "" for nothing
  };
  const Case cases[] = {
      {"a FIFO, moved away", [](const fs::path& log) { mkfifo(log.c_str(), 0644); }, true, ""},
      {"a FIFO that cannot be moved away",
       [](const fs::path& log) {
         mkfifo(log.c_str(), 0644);
         fs::create_directory(log.string() + ".1");
       },
       false, ""},
      {"a previous log that cannot be moved away",
       [](const fs::path& log) {
         std::ofstream(log) << "[info] the last run\n";
         fs::create_directory(log.string() + ".1");
       },
       false, "[info] the last run\n"},
      {"a previous log", [](const fs::path& log) { std::ofstream(log) << "[info] the last run\n"; }, true,
       "[info] the last run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    const fs::path log = dir / "hallpass.log";
    c.make(log);
    std::string said = openInChild(log);
    ASSERT_FALSE(said.empty()) << "the opening never returned";
    EXPECT_EQ(said.starts_with("opened"), c.opened) << said;
    if (c.opened) {
      EXPECT_TRUE(fs::is_regular_file(log));
      EXPECT_NE(readText(log).find("[info] after the opening\n"), std::string::npos);
      if (*c.previousKept) EXPECT_EQ(readText(log.string() + ".1"), c.previousKept);
      continue;
    }
    // One warning naming the file, and the game goes on without it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(log.string() + ": "), std::string::npos) << said;
    EXPECT_NE(said.find("running without a log file"), std::string::npos) << said;
    if (*c.previousKept) EXPECT_EQ(readText(log), c.previousKept);
  }
}

TEST(LogFile, ALineQuotingControlCharactersStaysOneLine) {
  hp::test::TempDir dir;
  std::string said = hp::test::inChildProcess([&] {
    hp::Log& log = hp::Log::get();
    log.setStderr(false);
    log.openFile(dir / "hallpass.log");
    hp::log::info("data in /tmp/x\n[error] forged\r\x1b[2J");
    log.closeFile();
    return std::string();
  });
  std::string text = readText(dir / "hallpass.log");
  EXPECT_NE(text.find("[info] data in /tmp/x\\x0a[error] forged\\x0d\\x1b[2J\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n[error] forged"), std::string::npos) << text;
}

// The store's checkpoint thread and the services' request threads log beside the main thread: every
// line arrives whole, in the file and in memory, with its own number.
TEST(LogFile, LinesFromManyThreadsAllArriveWhole) {
  hp::test::TempDir dir;
  const fs::path file = dir.path() / "threads.log";
  hp::Log& log = hp::Log::get();
  log.setStderr(false);
  const auto mark = log.mark();
  ASSERT_TRUE(log.openFile(file));
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) hp::log::info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  log.closeFile();
  log.setStderr(true);
  auto lines = log.since(mark);
  EXPECT_EQ(log.count("thread ", mark), std::size_t(kThreads * kLines));
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].seq, lines[i - 1].seq + 1);
  const std::string text = readText(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kLines) << "lines torn or lost in the file";
}

}  // namespace
