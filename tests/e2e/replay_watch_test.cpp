// Watching replays: the player's controls move the playback where they say (pause, speeds, seeks
// forward and back, the bar), and it plays on to the game's own end; the results screen's WATCH
// REPLAY plays the game just ended and the menu's REPLAYS lists the kept games newest first, a page
// at a time, each playing when chosen; the player comes back to the screen they left.
#include <filesystem>
#include <fstream>

#include "app/playback.h"
#include "engine/core/game_object.h"
#include "engine/replay/replay.h"
#include "game/shell/BestTimes.h"
#include "tests/e2e/flow_session.h"
#include "tests/support/recorded_game.h"

namespace {

using namespace hp::test;
using namespace hp::test::flow;
namespace fs = std::filesystem;
using hp::app::Control;
using hp::app::Playback;

const std::string kMenu = "Canvas_Menu/";
const std::string kFinish = "Canvas_Finish/";
const std::string kList = kMenu + "PanelReplays/";

// One game of self-play, recorded once for the suite.
class Watching : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    file_ = recordSelfPlayGame(dir_->path());
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path file() { return file_; }
  static hp::replay::Replay replay() {
    auto read = hp::replay::readFile(file());
    EXPECT_TRUE(read.replay) << read.error;
    return read.replay ? *read.replay : hp::replay::Replay{};
  }
  static std::string recordedTime() {
    for (const auto& v : replay().result)
      if (v.name == "hud_seconds") return BestTimes::TimeText(int(v.integer));
    return "";
  }
  static TempDir* dir_;
  static inline fs::path file_;
};
TempDir* Watching::dir_ = nullptr;

constexpr double kWallFrame = 1.0 / 60;  // self-play's frames are as long

hp::Vec3 teacherAt(Playback& p) {
  return p.session().engine().find("Teacher")->transform().position();
}

TEST_F(Watching, TheKeysAreTheControls) {
  const struct {
    hp::Key key;
    Control control;
  } cases[] = {{hp::Key::Space, Control::Pause}, {hp::Key::Left, Control::Back},     {hp::Key::Right, Control::Forward},
               {hp::Key::Up, Control::Faster},   {hp::Key::Down, Control::Slower},   {hp::Key::Escape, Control::End},
               {hp::Key::Return, Control::None}, {hp::Key::A, Control::None}};
  for (const auto& c : cases) EXPECT_EQ(hp::app::controlFor(c.key), c.control) << hp::keyName(c.key);
}

TEST_F(Watching, EachSpeedFeedsThatManyFramesAWallFrameAndPauseNone) {
  Playback p(replay(), HP_SOURCE_DIR "/data");
  ASSERT_EQ(p.frame(), 0u);
  for (int speed : {1, 2, 4, 8}) {
    SCOPED_TRACE(speed);
    ASSERT_EQ(p.speed(), speed);
    std::size_t before = p.frame();
    p.advance(kWallFrame);
    EXPECT_EQ(p.frame(), before + std::size_t(speed));
    p.apply(Control::Faster);
  }
  EXPECT_EQ(p.speed(), 8) << "8x is the fastest";
  p.apply(Control::Pause);
  std::size_t held = p.frame();
  for (int i = 0; i < 10; ++i) p.advance(kWallFrame);
  EXPECT_EQ(p.frame(), held);
  p.apply(Control::Pause);
  for (int i = 0; i < 4; ++i) p.apply(Control::Slower);
  EXPECT_EQ(p.speed(), 1);
  p.advance(kWallFrame);
  EXPECT_EQ(p.frame(), held + 1);
  EXPECT_TRUE(p.apply(Control::Pause));
  EXPECT_FALSE(p.apply(Control::End)) << "the player is done watching";
}

// A seek back is a new session played to the point: the world stands as it did on the way there.
TEST_F(Watching, SeeksGoFiveSecondsEitherWayAndBackPlaysTheSameGameAgain) {
  Playback p(replay(), HP_SOURCE_DIR "/data");
  int replaced = 0;
  p.leaving = [&] { ++replaced; };
  p.apply(Control::Forward);
  EXPECT_EQ(p.frame(), 300u);  // five seconds of 1/60 s frames
  EXPECT_EQ(replaced, 0) << "forward plays on";
  p.seekTo(900);
  hp::Vec3 at900 = teacherAt(p);
  p.apply(Control::Forward);
  EXPECT_EQ(p.frame(), 1200u);
  p.apply(Control::Back);
  EXPECT_EQ(p.frame(), 900u);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(teacherAt(p), at900);
  p.seekToFraction(0.5);
  EXPECT_EQ(p.frame(), (p.frames() + 1) / 2);
  p.apply(Control::Back);
  p.apply(Control::Back);
  EXPECT_EQ(p.frame(), (p.frames() + 1) / 2 - 600);
  p.seekToFraction(-3);
  EXPECT_EQ(p.frame(), 0u);
}

TEST_F(Watching, PlaysToTheGamesOwnEndThenShowsTheResultsAWhile) {
  Playback p(replay(), HP_SOURCE_DIR "/data");
  p.seekToFraction(1);
  EXPECT_EQ(p.frame(), p.frames());
  EXPECT_EQ(p.session().engine().scenes().activeScene().name, "Finish");
  EXPECT_FALSE(p.over());
  int wallFrames = 0;
  while (!p.over() && wallFrames < 10000) {
    p.advance(kWallFrame);
    ++wallFrames;
  }
  EXPECT_EQ(wallFrames, Playback::kEndFrames);
  std::ostringstream line;
  EXPECT_EQ(hp::app::reportOutcome(p.session(), 0, line), 0) << line.str();
  // The results screen came in on its own schedule and shows the recorded time.
  auto* time = p.session().engine().find("Canvas_Finish/PanelResult/Time/Value");
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(time->activeInHierarchy());
  // Seeking back from the results goes into the game again.
  p.apply(Control::Back);
  EXPECT_LT(p.frame(), p.frames());
  EXPECT_EQ(p.session().engine().scenes().activeScene().name, "Game");
}

// A bot's game to the results, then WATCH REPLAY: the game is played through again (headless, so in
// a playback that reports) and the player is back on the results screen.
TEST(WatchReplay, TheResultsButtonPlaysTheGameJustEnded) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame({"ButtonEasy"});
  c += {bot(3), waitScene("Finish", kWholeGame), advance(3),
        expectPath(kFinish + "PanelMenu/ButtonWatchReplay", {{"active", true}}),
        click(kFinish + "PanelMenu/ButtonWatchReplay"), expectLog("replay: watched: {\"match\":true"),
        expectLog("\"difficulty\":\"easy\""), expectScene("Finish"), click(kFinish + "PanelMenu/ButtonMenu"),
        waitScene("Menu")};
  player.launch(c);
}

// Shelf names carry the time they were filed: copies of one game under seven of them make two pages.
void shelve(const fs::path& replays, const fs::path& game, const std::vector<std::string>& stamps) {
  fs::create_directories(replays);
  for (const auto& s : stamps) fs::copy_file(game, replays / (s + "-easy-win.hpreplay"));
}

json rowText(int row, const char* column, const std::string& text) {
  return expectPath(kList + "Row" + std::to_string(row) + "/" + column, {{"text", text}});
}

TEST_F(Watching, TheMenuListsTheKeptGamesNewestFirstAPageAtATimeAndPlaysTheChosenOne) {
  Player player;
  shelve(player.dataDir() / "replays", file(),
         {"20260101-090000-001", "20260101-090000-002", "20260102-101500-001", "20260103-110000-001",
          "20260104-120000-001", "20260105-130000-001", "20260228-235900-001"});
  std::ofstream(player.dataDir() / "replays" / "20260301-000000-001-easy-win.hpreplay") << "damaged";
  auto c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1), expectPath(kList + "Page", {{"text", "1 / 2"}}),
        rowText(0, "Date", "2026-02-28 23:59"), rowText(0, "Difficulty", "EASY"), rowText(0, "Result", "CAUGHT"),
        rowText(0, "Time", recordedTime()), rowText(1, "Date", "2026-01-05 13:00"), rowText(4, "Date", "2026-01-02 10:15"),
        expectPath(kList + "ButtonPrevious", {{"interactable", false}}), click(kList + "ButtonNext"),
        expectPath(kList + "Page", {{"text", "2 / 2"}}), rowText(0, "Date", "2026-01-01 09:00"),
        rowText(1, "Date", "2026-01-01 09:00"), expectPath(kList + "Row2", {{"active", false}}),
        expectPath(kList + "ButtonNext", {{"interactable", false}}), click(kList + "Row1"),
        expectLog("replay: watched: {\"match\":true"), expectPath(kList + "Page", {{"text", "2 / 2"}}),
        // The one exit backs out of the list as out of every panel.
        key("Escape"), expectPath(kMenu + "PanelReplays", {{"active", false}}),
        expectPath(kMenu + "ExitConfirmation", {{"active", false}})};
  player.launch(c);
}

TEST(WatchReplay, AnEmptyShelfSaysSo) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1),
        expectPath(kList + "Page", {{"text", "No games kept yet: play one!"}}),
        expectPath(kList + "Row0", {{"active", false}})};
  player.launch(c);
}

}  // namespace
