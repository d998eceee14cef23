// Where games' replays go: the last finished game's bytes are there before the results scene is
// built, and the replays folder keeps the newest games and each difficulty's best win.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/prefs.h"
#include "game/bot/teacher_bot.h"
#include "game/shell/LastGameReplay.h"
#include "scenes/game_replays.h"
#include "scenes/replay_shelf.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace hp;
namespace fs = std::filesystem;

TEST(ReplayShelf, TheFinishedGamesReplayIsThereBeforeTheResultsAreBuilt) {
  test::TempDir dir;
  LastGameReplay::Clear();
  Engine e(EnginePaths{HP_SOURCE_DIR "/data", dir.path()}, Prefs::inMemory(), 7);
  scenes::GameSetup setup;
  setup.dateUrl = test::LoopbackServer::closedPortUrl();
  setup.characters = false;
  setup.replaysDir = dir / "replays";
  scenes::registerGame(e, setup);
  std::string seen;
  e.scenes().sceneBuilding.subscribe([&](const SceneInfo& s) {
    if (s.name == "Finish") seen = LastGameReplay::Bytes();
  });
  e.scenes().sceneLoaded.subscribe([&](const SceneInfo& s) {
    if (s.name == "Game") e.createObject("TeacherBot").addComponent<bot::TeacherBot>(2);
  });
  e.loadFirstScene("Game");
  for (int i = 0; i < 60 * 900 && e.scenes().activeScene().name == "Game"; ++i) e.frame(1.0f / 60);
  ASSERT_EQ(e.scenes().activeScene().name, "Finish");
  ASSERT_FALSE(seen.empty());
  auto read = replay::decode(seen);
  ASSERT_TRUE(read.replay) << read.error;
  auto facts = scenes::factsOf(read.replay->setup, read.replay->result);
  EXPECT_TRUE(facts.finished);
  EXPECT_EQ(facts.hudSeconds, e.prefs().getInt("Game Result - Time", -1));
  EXPECT_EQ(facts.win, e.prefs().getInt("Game Result - Is Win", -1) == 1);
  EXPECT_FALSE(facts.characters);
  int files = 0;
  for (const auto& f : fs::directory_iterator(dir / "replays")) files += f.path().extension() == ".hpreplay";
  EXPECT_EQ(files, 1);
}

replay::Replay game(int difficulty, bool win, int seconds) {
  replay::Replay r;
  r.start.scene = "Game";
  r.setup = {replay::intValue("store:Game Settings - Difficulty", difficulty)};
  r.result = scenes::gameResult(*[&] {
    auto p = Prefs::inMemory();
    p->setInt("Game Result - Is Win", win);
    p->setInt("Game Result - Time", seconds);
    return p;
  }(), "Finish");
  return r;
}

TEST(ReplayShelf, KeepsTheNewestGamesAndEachDifficultysBestWin) {
  test::TempDir dir;
  std::ofstream(dir / "notes.txt") << "not a replay";
  std::vector<replay::Replay> games{game(0, true, 50), game(0, true, 40), game(2, true, 70), game(0, true, 40)};
  // 24 newer games on normal: the oldest four fall out of the newest 20, but the first of them is
  // normal's best win (100 s) and stays.
  for (int i = 0; i < 24; ++i) games.push_back(game(1, i % 5 == 0, 100 + i));
  for (const auto& g : games) {
    std::string error;
    ASSERT_TRUE(scenes::fileReplay(dir.path(), g, replay::encode(g), false, error)) << error;
  }
  std::vector<std::string> kept;
  for (const auto& f : fs::directory_iterator(dir.path())) kept.push_back(f.path().filename().string());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), std::size_t(scenes::kShelfSize) + 3 + 1) << "the newest 20, three best wins, the notes";
  EXPECT_EQ(kept.back(), "notes.txt");
  // Of easy's two wins in 40 s the first is kept (it sorts before hard's, the later one after); the
  // 50 s win goes.
  EXPECT_NE(kept[0].find("-easy-win"), std::string::npos) << kept[0];
  EXPECT_NE(kept[1].find("-hard-win"), std::string::npos) << kept[1];
  EXPECT_NE(kept[2].find("-normal-win"), std::string::npos) << kept[2];
  auto best = replay::readFile(dir / kept[0]);
  ASSERT_TRUE(best.replay) << best.error;
  EXPECT_EQ(scenes::factsOf(best.replay->setup, best.replay->result).hudSeconds, 40);
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](auto& k) { return k.find("-easy-") != std::string::npos; }), 1);
}

}  // namespace
