// Replays from the real binary: games played through the automation channel and by self-play are
// filed, and --verify-replay plays each again to the same end; a changed input or result is caught,
// and a file that cannot be played gets one line and exit 2.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/replay/replay.h"
#include "tests/e2e/flow_session.h"
#include "tests/support/recorded_game.h"

namespace {

using namespace hp::test;
using namespace hp::test::flow;
namespace fs = std::filesystem;
namespace replay = hp::replay;

const std::string kHud = "Canvas_Game/";
const std::string kWaitEnd = "Finish";

std::vector<fs::path> replaysIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".hpreplay") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

struct Verdict {
  int exitCode = -1;
  json line;
};

Verdict verify(const fs::path& file) {
  ProcessResult r = runGame({"--verify-replay", file.string(), "--log-level", "error"});
  Verdict v{r.exitCode, json::parse(r.out, nullptr, false)};
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  return v;
}

replay::Replay readReplay(const fs::path& file) {
  auto read = replay::readFile(file);
  EXPECT_TRUE(read.replay) << read.error;
  return read.replay ? *read.replay : replay::Replay{};
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void expectMatch(const fs::path& file, const std::string& difficulty, int speedMode) {
  Verdict v = verify(file);
  EXPECT_EQ(v.exitCode, 0) << file << ": " << v.line;
  EXPECT_EQ(v.line["match"], true) << v.line;
  EXPECT_EQ(v.line["difficulty"], difficulty);
  EXPECT_EQ(v.line["speed_mode"], speedMode);
  EXPECT_EQ(v.line["recorded"], v.line["reached"]);
  EXPECT_GT(v.line["frames"].get<long>(), 60);
  std::string build = runGame({"--build-id"}).out;
  EXPECT_EQ(v.line["build"].get<std::string>() + "\n", build);
}

// A game of the channel's: the bot plays, a player buys and uses an item, pauses with Escape and
// goes on, the window loses and regains the focus, steers with held keys and steps with Space
// while the bot is off, then the bot plays on to the end.
std::vector<json> aPlayersGame(const std::vector<std::string>& choices) {
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame(choices);
  c += {bot(3), advance(4),
        click(kHud + "InterfaceMenu/Items/ButtonShop"), click(kHud + "ShopWindow/Card/IncreaseSpeed/ButtonBuy"),
        click(kHud + "InterfaceMenu/Items/ButtonIncreaseSpeed"), advance(2),
        key("Escape"), advance(1), click(kHud + "PauseMenu/Card/ButtonContinue"), advance(1),
        {{"cmd", "focus"}, {"focused", false}}, advance(1), {{"cmd", "focus"}, {"focused", true}},
        click(kHud + "PauseMenu/Card/ButtonContinue"),
        botOff(), {{"cmd", "key"}, {"key", "Left"}, {"action", "hold"}, {"frames", 20}}, key("Space"), advance(1),
        bot(4), waitScene(kWaitEnd, kWholeGame), expectPref("Game_Shop : IncreaseSpeed", 0),
        expectPref("Shop : Goods", 50 - 20)};
  return c;
}

struct ChannelCase {
  const char* name;
  std::vector<std::string> choices;  // buttons of the settings-before-start panel
  const char* difficulty;
  int speedMode;
};

TEST(Replay, ChannelGamesAreFiledAndPlayAgainToTheirEnd) {
  const ChannelCase cases[] = {
      {"easy", {"ButtonEasy"}, "easy", 1},
      {"normal at double speed", {"ButtonNormal", "ButtonSpeed2"}, "normal", 2},
      {"hard", {"ButtonHard"}, "hard", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Player player;
    player.launch(aPlayersGame(c.choices));
    auto files = replaysIn(player.dataDir() / "replays");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_LE(fs::file_size(files[0]), 64u << 10);
    expectMatch(files[0], c.difficulty, c.speedMode);
  }
}

// Without the bot: the automatic step off with a click, the teacher steered with held keys and
// stepped with Space and once by the step operation called by name; then the game runs to its end.
// A second game is left for the menu from the pause menu: its replay ends there, and so does its
// playback.
TEST(Replay, AGameOfKeysAloneAndOneLeftForTheMenuPlayAgain) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame({"ButtonEasy"});
  c += {toggle(kHud + "Rule/AutoStep", false)};
  for (int i = 0; i < 8; ++i)
    c += {{{"cmd", "key"}, {"key", i % 2 ? "Right" : "Left"}, {"action", "hold"}, {"frames", 25}}, key("Space"),
          advance(1)};
  c += {{{"cmd", "call"}, {"path", kHud + "Rule"}, {"op", "UA_StepClick"}}, waitScene(kWaitEnd, kWholeGame)};
  player.launch(c);
  auto files = replaysIn(player.dataDir() / "replays");
  ASSERT_EQ(files.size(), 1u);
  expectMatch(files[0], "easy", 1);

  auto again = toTheMenu();
  again += startAGame({"ButtonHard"});
  again += {advance(3), key("Escape"), click(kHud + "PauseMenu/Card/ButtonExit"), waitScene("Menu")};
  player.launch(again);
  files = replaysIn(player.dataDir() / "replays");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[1].filename().string().find("-hard-left"), std::string::npos) << files[1];
  expectMatch(files[1], "hard", 1);
}

TEST(Replay, SelfPlayWritesReplaysOnlyWhenAskedAndEachPlaysAgain) {
  TempDir dir;
  struct Run {
    const char* difficulty;
    const char* name;
    bool characters;
  };
  for (Run run : {Run{"0", "easy", true}, Run{"1", "normal", false}, Run{"2", "hard", true}, Run{"2", "hard", false}}) {
    SCOPED_TRACE(std::string(run.name) + (run.characters ? "" : " without the characters"));
    fs::path out = dir / (std::string(run.name) + (run.characters ? "" : "-bare"));
    std::vector<std::string> args{"--headless", "--autoplay", "--games", "2", "--seed", "5001", "--difficulty",
                                  run.difficulty, "--replays", out.string(), "--log-level", "warning"};
    if (!run.characters) args.push_back("--no-characters");
    ProcessResult r = runGame(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto files = replaysIn(out);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "selfplay-5001.hpreplay");
    for (auto& f : files) expectMatch(f, run.name, 1);
    EXPECT_EQ(readReplay(files[0]).setup.empty(), false);
  }
  ProcessResult plain = runGame({"--headless", "--autoplay", "--games", "1", "--seed", "5001", "--data-dir",
                                 (dir / "data").string(), "--log-level", "warning"});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_FALSE(fs::exists(dir / "data" / "replays"));
}

// One recorded game, changed in one place at a time: each change is caught (exit 1) or refused (2).
class ReplayChanged : public RecordedGameSuite<ReplayChanged> {
 protected:
  static fs::path original() { return file(); }
  fs::path changed(const replay::Replay& r) {
    fs::path f = dir() / "changed.hpreplay";
    writeBytes(f, replay::encode(r));
    return f;
  }
};

TEST_F(ReplayChanged, OneInputChangedIsCaught) {
  replay::Replay r = readReplay(original());
  auto tap = std::find_if(r.events.begin(), r.events.end(), [](const replay::Event& e) {
    return e.kind == replay::EventKind::AgentAct && (e.code & 0x0f) == 4;  // the first tap of the step button
  });
  ASSERT_NE(tap, r.events.end());
  tap->code = std::uint8_t((tap->code & 0xf0) | 1);  // a turn instead
  Verdict v = verify(changed(r));
  EXPECT_EQ(v.exitCode, 1) << v.line;
  EXPECT_EQ(v.line["match"], false);
}

TEST_F(ReplayChanged, AChangedResultIsCaughtAndTheTrueOneReached) {
  replay::Replay r = readReplay(original());
  Verdict truth = verify(original());
  ASSERT_EQ(truth.exitCode, 0) << truth.line;
  for (auto& v : r.result)
    if (v.name == "hud_seconds") v.integer -= 1;
  Verdict v = verify(changed(r));
  EXPECT_EQ(v.exitCode, 1) << v.line;
  EXPECT_EQ(v.line["reached"], truth.line["reached"]);
  EXPECT_EQ(v.line["recorded"]["hud_seconds"], truth.line["recorded"]["hud_seconds"].get<int>() - 1);
}

TEST_F(ReplayChanged, AnotherBuildsReplayIsRefusedNamingBoth) {
  replay::Replay r = readReplay(original());
  std::string mine = r.build;
  r.build = "0.0.9-gdeadbeef0000-s000000000000-gnu1.0-release";
  Verdict v = verify(changed(r));
  EXPECT_EQ(v.exitCode, 2);
  std::string error = v.line["error"];
  EXPECT_NE(error.find(r.build), std::string::npos) << error;
  EXPECT_NE(error.find(mine), std::string::npos) << error;
}

TEST_F(ReplayChanged, FilesThatCannotBePlayedGetOneLineAndExitTwo) {
  const std::string good = readBytes(original());
  std::string damaged = good;
  damaged[damaged.size() / 2] ^= 0x10;
  std::string otherVersion = good;
  otherVersion[4] = 9;
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"damaged", damaged, "damaged"},
      {"truncated", good.substr(0, good.size() * 2 / 3), "truncated"},
      {"empty", "", "not a replay"},
      {"not a replay", "hello, world\n", "not a replay"},
      {"unknown version", otherVersion, "version 9"},
      {"too big", good + std::string(replay::Limits::kMaxBytes, 'x'), "too big"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path f = dir() / "bad.hpreplay";
    writeBytes(f, c.bytes);
    Verdict v = verify(f);
    EXPECT_EQ(v.exitCode, 2) << v.line;
    ASSERT_TRUE(v.line.contains("error")) << v.line;
    EXPECT_NE(v.line["error"].get<std::string>().find(c.says), std::string::npos) << v.line;
  }
  Verdict missing = verify(dir() / "none.hpreplay");
  EXPECT_EQ(missing.exitCode, 2);
  Verdict folder = verify(dir());
  EXPECT_EQ(folder.exitCode, 2);
}

TEST(Replay, TheBuildIdIsOneLineOfItsOwn) {
  ProcessResult r = runGame({"--build-id"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  EXPECT_EQ(r.out.rfind(HP_VERSION, 0), 0u) << r.out;
}

}  // namespace
