// Links out of the game: only web and store links open, everything else is one warning; the
// social links and the link button open exactly their link; and the desktop opener hands the link
// to the opener program as one argument, with nothing expanded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "game/links/Button_OpenURL.h"
#include "game/links/SocialManager.h"
#include "platform/os/open_link.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// The lambda captures this and fills the recorder's own vector, so a Recorder must stay where it
// was built. It answers true, as an opener that accepted the link would, and no real browser is
// started.
struct Recorder {
  std::unique_ptr<hp::Engine> e = makeEngine();
  std::vector<std::string> opened;
  Recorder() {
    e->urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
};

// Every row gets a new recorder and its own log mark, so neither links nor warnings carry over
// from one row to the next.
TEST(Links, OnlyWebAndStoreLinksAreOpenedAndEverythingElseIsOneWarning) {
  struct Case {
    std::string url;
    const char* reason;  // part of the warning; null when it opens
  };
  const Case cases[] = {
      {"https://example.org/page?a=1&b=2", nullptr},
      {"http://example.org", nullptr},
      {"HTTPS://EXAMPLE.ORG", nullptr},
      {"market://details?id=io.hallpass.game", nullptr},
      {"itms-apps://apps.apple.com/app/id1", nullptr},
      {"javascript:alert(1)", "not allowed"},
      {"file:///etc/passwd", "not allowed"},
      {"data:text/html,<script>alert(1)</script>", "not allowed"},
      {"ftp://example.org", "not allowed"},
      {"http://x; rm -rf ~", "space"},
      {"https://exa mple.org", "space"},
      {" https://example.org", "space"},
      {"https://example.org/\n--help", "control"},
      {"https://example.org/\tx", "control"},
      {"", "empty"},
      {"example.org", "no scheme"},
      {"market:details?id=x", "expected \"market://\""},
      {"https://", "nothing after"},
      {"-https://example.org", "not allowed"},
      {"https://" + std::string(5000, 'a'), "longer than"},
  };
  for (const Case& c : cases) {
    // The trace is cut to 60 characters because the last row is 5008 characters long.
    SCOPED_TRACE(c.url.substr(0, 60));
    Recorder r;
    // Marked after the engine is built, so that only lines logged by openLink itself are counted
    // below.
    auto mark = hp::Log::get().mark();
    bool opened = hp::os::openLink(*r.e, c.url);
    EXPECT_EQ(opened, c.reason == nullptr);
    if (!c.reason) {
      EXPECT_EQ(r.opened, std::vector<std::string>{c.url});
      continue;
    }
    EXPECT_TRUE(r.opened.empty());
    auto lines = hp::Log::get().since(mark);
    // An assert rather than an expect, because the lines after it read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, hp::LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
    // One refused link holds a line break followed by --help. Quoted raw, it would split the
    // warning and pass for a log line of its own.
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << "the warning stays one line";
    // With the 5008-character link this holds only if the warning does not quote the link in full.
    EXPECT_LE(lines[0].text.size(), 400u);
  }
}

TEST(Links, EachSocialOperationOpensItsOwnGooglePlayLinkUnchanged) {
  Recorder r;
  auto& s = r.e->createObject("SocialManager").addComponent<SocialManager>();
  s.url_RateUs_GooglePlay = "market://details?id=rate";
  s.url_MoreGames_GooglePlay = "https://example.org/more";
  s.url_OtherGame_1_GooglePlay = "market://details?id=one";
  s.url_OtherGame_2_GooglePlay = "market://details?id=two";
  s.url_OtherGame_3_GooglePlay = "market://details?id=three";
  s.url_OtherGame_4_GooglePlay = "market://details?id=four";
  // This link is missing from the expected list below, so an operation that picked the App Store
  // field would fail the comparison.
  s.url_RateUs_AppStore = "itms-apps://never-on-this-build";
  for (const char* op :
       {"MY_RateUs", "MY_MoreGames", "MY_OtherGame_1", "MY_OtherGame_2", "MY_OtherGame_3", "MY_OtherGame_4"})
    ASSERT_TRUE(s.call(op)) << op;
  // All six links differ and the order is compared too, so two operations with swapped links are
  // caught.
  EXPECT_EQ(r.opened, (std::vector<std::string>{s.url_RateUs_GooglePlay, s.url_MoreGames_GooglePlay,
                                                s.url_OtherGame_1_GooglePlay, s.url_OtherGame_2_GooglePlay,
                                                s.url_OtherGame_3_GooglePlay, s.url_OtherGame_4_GooglePlay}));
  auto mark = hp::Log::get().mark();
  s.url_OtherGame_4_GooglePlay = "";  // no page yet
  s.MY_OtherGame_4();
  // The count stays at the six links opened above: an empty link is refused before it reaches the
  // opener.
  EXPECT_EQ(r.opened.size(), 6u);
  EXPECT_TRUE(hp::Log::get().contains("empty", mark));
}

TEST(Links, TheLinkButtonOpensItsLinkOnEachClickAndWarnsWithoutAButton) {
  Recorder r;
  auto& b = r.e->createObject("Button");
  // The button is added before Button_OpenURL, which looks for one on its own object. The second
  // half of the test leaves it out.
  auto& button = b.addComponent<hp::ui::Button>();
  b.addComponent<Button_OpenURL>().url = "https://example.org/rate";
  button.onClick.invoke();
  button.onClick.invoke();
  EXPECT_EQ(r.opened, (std::vector<std::string>{"https://example.org/rate", "https://example.org/rate"}));

  auto mark = hp::Log::get().mark();
  // No frame runs between this line and the check, so the warning has to be logged while the
  // component is being added.
  r.e->createObject("NoButton").addComponent<Button_OpenURL>();
  EXPECT_TRUE(hp::Log::get().contains("has no button", mark));
}

// ---- the desktop opener ----

// A stand-in opener program that writes its argument count, its arguments and where its stdin and
// stdout lead, one per line, then moves the file into place in one step.
std::filesystem::path fakeOpener(const hp::test::TempDir& dir) {
  auto script = dir / "opener.sh";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is made executable and started. In the script, $$ stays the process id of the main shell even
  // inside $(...), so readlink looks at the descriptors the opener was given and not at the pipe
  // of the substitution.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "out='" << (dir / "args").string() << "'\n"
                        << "in=$(readlink /proc/$$/fd/0); stdout=$(readlink /proc/$$/fd/1)\n"
                        << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
                        << " echo \"$in\"; echo \"$stdout\"; } > \"$out.tmp\"\n"
                        << "mv \"$out.tmp\" \"$out\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Polls up to 500 times, 10 ms apart, so for about 5 seconds. If the file never comes, the result
// is an empty string and the caller's comparison fails instead of hanging. Since the script moves
// the finished file into place, a file that exists is also complete.
std::string waitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesktopOpener, TheLinkIsOneArgumentAndNothingInItIsExpandedOrRun) {
  hp::test::TempDir dir;
  auto opener = fakeOpener(dir);
  // ${IFS} stands in for a space, which the link check would refuse. A shell that expanded this
  // link would run touch and leave the file "pwned" behind.
  std::string url = "https://example.org/a?b=1&c=$(touch${IFS}" + (dir / "pwned").string() + ");`id`|'\"*";
  ASSERT_TRUE(hp::os::spawnOpener(url, opener.string()));
  // The leading 1 is the argument count, and the two /dev/null lines are the opener's stdin and
  // stdout.
  EXPECT_EQ(waitForFile(dir / "args"), "1\n" + url + "\n/dev/null\n/dev/null\n");
  // Checked only after the arguments have arrived: a shell would have expanded the link before it
  // started the opener, so the file would exist by now.
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(DesktopOpener, RefusedLinksAndMissingOpenersStartNothing) {
  hp::test::TempDir dir;
  auto opener = fakeOpener(dir);
  auto mark = hp::Log::get().mark();
  EXPECT_FALSE(hp::os::spawnOpener("javascript:alert(1)", opener.string()));
  // A missing program has to be reported by the return value of the call itself, not by a later
  // failure in a child process.
  EXPECT_FALSE(hp::os::spawnOpener("https://example.org", (dir / "no-such-opener").string()));
  // There is no event to wait for when nothing should start, so a wrongly started script gets 100
  // ms to write its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(dir / "args"));
  EXPECT_TRUE(hp::Log::get().contains("Refused to open link", mark));
  EXPECT_TRUE(hp::Log::get().contains("Could not start", mark));
}

}  // namespace
