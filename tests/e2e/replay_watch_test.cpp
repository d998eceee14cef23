// Watching replays: the player's controls move the playback where they say (pause, speeds, seeks
// forward and back, the bar), and it plays on to the game's own end; the results screen's WATCH
// REPLAY plays the game just ended and the menu's REPLAYS lists the kept games newest first, five
// rows in view that the wheel and the keys scroll, each playing when chosen; the player comes back
// to the screen they left.
#include <algorithm>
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
const std::string kPanel = kMenu + "PanelReplays/";
const std::string kList = kPanel + "List/";

// One game of self-play, recorded once for the suite.
class Watching : public RecordedGameSuite<Watching> {
 protected:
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
};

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

// Shelf names carry the time they were filed: copies of one game under seven of them make a list
// longer than the five rows in view.
void shelve(const fs::path& replays, const fs::path& game, const std::vector<std::string>& stamps) {
  fs::create_directories(replays);
  for (const auto& s : stamps) fs::copy_file(game, replays / (s + "-easy-win.hpreplay"));
}

const std::vector<std::string> kSevenStamps{"20260101-090000-001", "20260101-090000-002", "20260102-101500-001",
                                            "20260103-110000-001", "20260104-120000-001", "20260105-130000-001",
                                            "20260228-235900-001"};

json rowText(int row, const char* column, const std::string& text) {
  return expectPath(kList + "Row" + std::to_string(row) + "/" + column, {{"text", text}});
}

json inView(const std::string& text) { return expectPath(kPanel + "Page", {{"text", text}}); }

json usable(const std::string& id) { return {{"cmd", "widgets"}, {"id", id}}; }

// The rows of the list the player can use (see and click) in a widgets answer.
std::vector<std::string> rowsInView(const json& answer) {
  std::vector<std::string> out;
  for (const json& w : answer.value("widgets", json::array()))
    if (std::string path = w.value("path", ""); path.rfind(kList, 0) == 0) out.push_back(path.substr(kList.size()));
  return out;
}

using Rows = std::vector<std::string>;

TEST_F(Watching, TheMenuListsTheKeptGamesNewestFirstTheWheelScrollsThemAndTheChosenOnePlays) {
  Player player;
  shelve(player.dataDir() / "replays", file(), kSevenStamps);
  std::ofstream(player.dataDir() / "replays" / "20260301-000000-001-easy-win.hpreplay") << "damaged";
  auto c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1), inView("1-5 / 7"),
        rowText(0, "Date", "2026-02-28 23:59"), rowText(0, "Difficulty", "EASY"), rowText(0, "Result", "CAUGHT"),
        rowText(0, "Time", recordedTime()), rowText(1, "Date", "2026-01-05 13:00"), rowText(4, "Date", "2026-01-02 10:15"),
        rowText(5, "Date", "2026-01-01 09:00"), rowText(6, "Date", "2026-01-01 09:00"), usable("top"),
        {{"cmd", "wheel"}, {"path", kList + "Row2"}, {"notches", -1}}, inView("2-6 / 7"), usable("a notch down"),
        // Over the list the wheel turns it, and stops at the last row.
        {{"cmd", "wheel"}, {"path", kList.substr(0, kList.size() - 1)}, {"notches", -5}}, inView("3-7 / 7"),
        usable("the end"), click(kList + "Row6"), expectLog("replay: watched: {\"match\":true"), inView("3-7 / 7"),
        {{"cmd", "wheel"}, {"path", kList + "Row4"}, {"notches", 1}}, inView("2-6 / 7"),
        // The one exit backs out of the list as out of every panel; it opens again at its top.
        key("Escape"), expectPath(kPanel, {{"active", false}}), expectPath(kMenu + "ExitConfirmation", {{"active", false}}),
        click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1), inView("1-5 / 7")};
  Launch run = player.launch(c);
  EXPECT_EQ(rowsInView(run.answer("top")), (Rows{"Row0", "Row1", "Row2", "Row3", "Row4"}));
  EXPECT_EQ(rowsInView(run.answer("a notch down")), (Rows{"Row1", "Row2", "Row3", "Row4", "Row5"}));
  EXPECT_EQ(rowsInView(run.answer("the end")), (Rows{"Row2", "Row3", "Row4", "Row5", "Row6"}));
}

// The keys' focus (the pad's d-pad and stick are the arrows) goes down the whole list, which scrolls
// to keep the focused row in view, to the last row and back up to the first.
TEST_F(Watching, TheKeysFocusReachesTheLastKeptGameAndScrollsItIntoView) {
  Player player;
  shelve(player.dataDir() / "replays", file(), kSevenStamps);
  auto c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1), expectFocus(kList + "Row0")};
  for (int i = 0; i < 4; ++i) c.push_back(key("Down"));
  c += {expectFocus(kList + "Row4"), inView("1-5 / 7"), key("Down"), expectFocus(kList + "Row5"), inView("2-6 / 7"),
        key("Down"), expectFocus(kList + "Row6"), inView("3-7 / 7"), usable("last"), key("Down"),
        expectFocus(kList + "Row6"), key("Return"), expectLog("replay: watched: {\"match\":true"), key("Up"),
        key("Up"), key("Up"), expectFocus(kList + "Row3"), inView("3-7 / 7"), key("Up"), key("Up"), key("Up"),
        expectFocus(kList + "Row0"), inView("1-5 / 7"), usable("first")};
  Launch run = player.launch(c);
  EXPECT_EQ(rowsInView(run.answer("last")), (Rows{"Row2", "Row3", "Row4", "Row5", "Row6"}));
  EXPECT_EQ(rowsInView(run.answer("first")), (Rows{"Row0", "Row1", "Row2", "Row3", "Row4"}));
}

TEST(WatchReplay, AnEmptyShelfSaysSo) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1), inView("No games kept yet: play one!"),
        usable("empty")};
  EXPECT_EQ(rowsInView(player.launch(c).answer("empty")), Rows{});
}

}  // namespace
