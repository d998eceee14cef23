// The whole online path with nothing stood in: the real service verifies with the real game, and two
// real game processes play against it through their automation channels.
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/replay/replay.h"
#include "tests/e2e/flow_session.h"
#include "tests/services/service_fixture.h"

namespace hp::test {
namespace {

namespace fs = std::filesystem;
using namespace flow;
using Account = hp::test::Player;  // a player of the service's, as the tests sign one in

constexpr const char* kEasy = "fastest-catch-easy";
const std::string kLeaderboards = "GameServices_Controller/PanelLeaderboards/Card/";
constexpr std::uint64_t kWinningSeed = 1;  // the bot wins on easy with it (as in the flow tests)
// A real re-run of a whole game, slow in the sanitizer build.
constexpr auto kVerifying = std::chrono::seconds(240);

class RealGameTest : public ServiceTest {
 protected:
  RealGameTest() { game = HP_BINARY; }

  // The player's game, or "" when the data dir holds none.
  static std::string newestReplay(const fs::path& dataDir) {
    fs::path newest;
    for (auto& e : fs::directory_iterator(dataDir / "replays"))
      if (e.path().extension() == ".hpreplay" && (newest.empty() || e.last_write_time() > fs::last_write_time(newest)))
        newest = e.path();
    if (newest.empty()) return "";
    std::ifstream f(newest, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  // The board's entries as the service lists them, once it lists any (or the patience runs out).
  json firstEntries(const Account& asker, std::chrono::seconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    json top;
    while (std::chrono::steady_clock::now() < deadline) {
      top = call("GET", std::string("/v1/leaderboards/") + kEasy + "/top?n=10", asker).body;
      if (!top.value("entries", json::array()).empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return top.value("entries", json::array());
  }
};

// The same replay with one recorded value of its result changed and its checksum made again.
std::string withResult(const std::string& bytes, const std::string& name, std::int64_t value) {
  auto decoded = replay::decode(bytes);
  EXPECT_TRUE(decoded.replay) << decoded.error;
  if (!decoded.replay) return bytes;
  for (auto& v : decoded.replay->result)
    if (v.name == name) v.integer = value;
  return replay::encode(*decoded.replay);
}

std::int64_t recordedSeconds(const std::string& bytes) {
  auto decoded = replay::decode(bytes);
  const replay::Value* v = decoded.replay ? replay::find(decoded.replay->result, "hud_seconds") : nullptr;
  return v ? v->integer : -1;
}

// Player one's bot wins on easy; the game sends the time with its replay, the service re-runs it with
// the game and puts it on the board, and player two's leaderboards screen lists it. The same replay
// forged or claimed for another score is refused by the same pipeline.
TEST_P(RealGameTest, AWonGameIsVerifiedByTheGameAndShownToAnotherPlayerAndAForgeryIsRefused) {
  service = start();
  auto health = call("GET", "/v1/health");
  ASSERT_EQ(health.status, 200);
  auto buildId = runGame({"--build-id", "--date-url", LoopbackServer::closedPortUrl()}).out;
  EXPECT_EQ(health.body["build"].get<std::string>() + "\n", buildId);

  flow::Player one;
  const std::vector<std::string> online{"--services", service->url()};
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame({"ButtonEasy", "ButtonSpeed2"});
  c += {bot(kWinningSeed), waitScene("Finish", kWholeGame), prefs("result"), advance(120),
        expectLog("to leaderboard BestTime_Easy")};
  auto game = one.launch(c, false, online);
  json result = game.answer("result")["prefs"];
  ASSERT_EQ(result["Game Result - Is Win"]["value"], 1) << "the bot lost on easy: choose a seed that wins";
  const int seconds = result["Game Result - Time"]["value"];

  std::ifstream identityFile(one.dataDir() / "services-identity");
  json identity = json::parse(identityFile, nullptr, false);
  ASSERT_TRUE(identity.is_object());
  const Account watcher = signUp("Watcher");
  // The score goes out in real time while the results screen's frames run as fast as they can: when
  // the game quit before the service answered, the score waits in its outbox for the next launch.
  json entries = firstEntries(watcher, std::chrono::seconds(10));
  for (auto deadline = std::chrono::steady_clock::now() + kVerifying;
       entries.empty() && std::chrono::steady_clock::now() < deadline;
       entries = firstEntries(watcher, std::chrono::seconds(10)))
    one.launch({waitScene("Menu"), advance(120)}, false, online);
  ASSERT_EQ(entries.size(), 1u) << service->errors();
  EXPECT_EQ(entries[0]["player"], identity["player"]);
  EXPECT_EQ(entries[0]["score"], seconds);

  // The sign-in and the screen's reads answer in wall time, however fast the menu's frames run: the
  // player opens the screen once signed in, and looks until the reads have come.
  flow::Player two;
  const std::string expected = "Top: 1. " + identity["name"].get<std::string>() + " " + clockText(seconds);
  auto waitFor = [](json check) {
    check.update({{"cmd", "wait_until"}, {"max_seconds", 20}});
    return check;
  };
  auto c2 = throughTheNewsAndTheGift();
  c2 += {waitFor(expectLog("Login success: True")), click("Canvas_Menu/Main/BottomRow/ButtonLeaderboard"),
         waitFor({{"path", kLeaderboards + "BestTime_Easy/Recent"}, {"text", expected}}),
         get(kLeaderboards + "BestTime_Easy/Recent", "top")};
  EXPECT_EQ(two.launch(c2, false, online).answer("top").value("text", ""), expected);

  const std::string real = newestReplay(one.dataDir());
  ASSERT_EQ(recordedSeconds(real), seconds);
  std::string brokenByte = real;
  brokenByte[brokenByte.size() / 2] ^= 0x01;
  auto otherBuild = replay::decode(real);
  otherBuild.replay->build = "0.0.0-another-build";
  auto slowFrame = replay::decode(real);
  slowFrame.replay->deltas[slowFrame.replay->deltas.size() / 2] = replay::millisecondsDelta(250);
  struct Case {
    const char* what;
    std::string board;
    std::string replay;
    long long score;
    std::string reason;
  } cases[] = {
      {"one byte changed, checksum left", kEasy, brokenByte, seconds, "checksum does not match"},
      {"a faster time recorded, checksum made again", kEasy, withResult(real, "hud_seconds", seconds - 5), seconds - 5,
       "does not reach the result it recorded"},
      {"one frame's time changed, checksum made again", kEasy, replay::encode(*slowFrame.replay), seconds,
       "does not reach the result it recorded"},
      {"a score better than the replay's time", kEasy, real, seconds - 1, "is not the replay's time"},
      {"another difficulty's board", "fastest-catch-normal", real, seconds, "this board is for normal"},
      {"another build's replay", kEasy, replay::encode(*otherBuild.replay), seconds, "0.0.0-another-build"},
  };
  const Account cheat = signUp("Cheat");
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto sent = submit(cheat, k.board, k.score, k.replay);
    ASSERT_EQ(sent.status, 202) << sent.body;
    json verdict = settled(cheat, sent.body["submission"], kVerifying);
    EXPECT_EQ(verdict["state"], "rejected") << verdict;
    EXPECT_NE(verdict.value("reason", "").find(k.reason), std::string::npos) << verdict;
  }
  auto board = call("GET", std::string("/v1/leaderboards/") + kEasy + "/top?n=10", watcher).body["entries"];
  ASSERT_EQ(board.size(), 1u) << board;
  EXPECT_EQ(board[0]["player"], identity["player"]);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, RealGameTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgresql, RealGameTest, ::testing::Values(Backend::Postgresql));

}  // namespace
}  // namespace hp::test
