// `hallpass --script FILE`: the channel's commands from a file; the first failed one ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes each case's lines to a script in a temporary directory, runs the game headless on it,
// then checks the exit code, the number of stdout lines and the stderr lines naming a failure. The
// table at the end supplies the cases, and its failing ones keep a command after the bad line, so
// running on would give a third answer.
struct ScriptCase {
  const char* name;
  std::vector<std::string> lines;
  int exitCode;
  // The failed command counts, blank lines and # comments don't: "Passes" writes nine lines and
  // expects 7.
  std::size_t answers;    // commands run, one stdout line each
  // Starts at the colon after the file path. Its number counts skipped lines too, hence :3: for
  // the second command of "FailedCommand". A prefix is enough, as the text is only searched for.
  const char* failedLine;  // the stderr line naming the failed command, or "" when the script passes
};

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, RunsUntilTheFirstFailure) {
  const ScriptCase& c = GetParam();
  hp::test::TempDir dir;
  auto file = dir / "news.script";
  {
    // The block closes the stream, so the whole script is on disk before the game opens it.
    std::ofstream out(file);
    for (auto& l : c.lines) out << l << '\n';
  }
  auto r = hp::test::runGame({"--headless", "--script", file.string(), "--data-dir", dir.path().string(), "--data-root",
                              HP_SOURCE_DIR "/data"});
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(std::size_t(std::count(r.out.begin(), r.out.end(), '\n')), c.answers) << r.out;
  std::size_t failures = 0;
  // Counts every occurrence, so a second report after the first failure breaks the case.
  for (std::size_t at = r.err.find("hallpass: "); at != std::string::npos; at = r.err.find("hallpass: ", at + 1))
    ++failures;
  EXPECT_EQ(failures, *c.failedLine ? 1u : 0u) << r.err;
  if (*c.failedLine) {
    EXPECT_NE(r.err.find("hallpass: " + file.string() + c.failedLine), std::string::npos) << r.err;
    // Whatever the script held, the line naming it is one short line a terminal only prints.
    auto at = r.err.find("hallpass: " + file.string());
    // Without a final newline the count is huge and substr stops at the end of the text.
    std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_LT(line.size(), 1000u);
    // Taking unsigned char keeps bytes from 0x80 up from turning negative and passing for control
    // characters.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; })) << line;
  }
}

const std::string kWait = R"({"cmd":"wait_scene","name":"WhatsNew"})";
const std::string kClose = R"({"cmd":"call","path":"Canvas_WhatsNew","op":"UA_Close"})";

// Control bytes typed in a line come back as \x escapes. In the reason, the decoded path shows
// byte 7 as \x07 but the carriage return and line feed as two spaces.
INSTANTIATE_TEST_SUITE_P(
    Control, Script,
    ::testing::Values(
        ScriptCase{"Passes",
                   {"# first launch: the news, then the menu", kWait, "",
                    R"({"cmd":"expect","path":"Canvas_WhatsNew/Card/ButtonNext","text":"NEXT >>","interactable":true})",
                    R"({"cmd":"expect","pref":"0.1.0","int":1})", kClose, R"({"cmd":"wait_scene","name":"Menu"})",
                    R"({"cmd":"expect","scene":"Menu"})", R"({"cmd":"expect","log":"scene 'Menu' loaded"})"},
                   0, 7, ""},
        ScriptCase{"FailedExpectation",
                   {kWait, R"({"cmd":"expect","scene":"Menu"})", kClose},
                   1, 2,
                   R"(:2: {"cmd":"expect","scene":"Menu"} failed: expected scene 'Menu', got 'WhatsNew')"},
        ScriptCase{"FailedCommand",
                   {"# a missing button", kWait, R"({"cmd":"click","path":"Canvas_WhatsNew/Card/ButtonStart"})", kClose},
                   1, 2,
                   R"(:3: {"cmd":"click","path":"Canvas_WhatsNew/Card/ButtonStart"} failed: no object at 'Canvas_WhatsNew/Card/ButtonStart')"},
        ScriptCase{"BadLine", {kWait, "wait for the menu", kClose}, 1, 2, ":2: wait for the menu failed: bad JSON"},
        ScriptCase{"ControlBytesInTheLine", {kWait, "\x1b[2J\rwipe\x07", kClose}, 1, 2,
                   ":2: \\x1b[2J\\x0dwipe\\x07 failed: bad JSON"},
        ScriptCase{"ControlBytesInTheReason", {kWait, R"({"cmd":"click","path":"a\u0007\u000d\u000ab"})", kClose}, 1, 2,
                   R"(:2: {"cmd":"click","path":"a\u0007\u000d\u000ab"} failed: no object at 'a\x07  b')"},
        ScriptCase{"ALongLine", {kWait, R"({"cmd":"click","path":")" + std::string(300000, 'y') + R"("})", kClose}, 1, 2,
                   R"(:2: {"cmd":"click","path":"yyyyyyyy)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
