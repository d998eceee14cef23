#pragma once
// Real "Game" scenes for the chase's tests: the school from data/, or a small level in the same format
// with the real tuning, in a headless engine with an in-memory store.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/Sing_Game.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/game_scene.h"
#include "scenes/level/level_file.h"
#include "scenes/registry.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/offline_game.h"
#include "tests/support/small_level.h"

namespace hp::test {

struct ChaseSettings {
  int difficulty = 1;
  int speedMode = 1;
  int controlTouch = 1;
  bool gifts = true;
};

// The small school with its room and its pick-up, and no teleport points.
inline const std::string kChaseLevel = levelText({.settings = "name = Chase test\n",
                                                  .grid = kSmallSchoolGrid,
                                                  .notebooks = "a b c",
                                                  .exits = "x y z",
                                                  .points = "rooms = K\npickups = p\n"});

inline std::unique_ptr<Prefs> chasePrefs(const ChaseSettings& s) {
  auto p = Prefs::inMemory();
  p->setInt(MultiSceneManager::difficultyKey, s.difficulty);
  p->setInt(MultiSceneManager::speedModeKey, s.speedMode);
  p->setInt(MultiSceneManager::isGiftsKey, s.gifts ? 1 : 0);
  p->setInt("Control - Touch", s.controlTouch);
  return p;
}

// The school, through the game's own registration, with the first frame run (everything started).
inline std::unique_ptr<Engine> startSchool(const ChaseSettings& s = {}, std::uint64_t seed = 1) {
  auto e = makeEngine(chasePrefs(s), seed);
  registerOffline(*e);
  e->loadFirstScene("Game");
  e->frame(1.0f / 60);
  return e;
}

// A small level given as text, with the real tuning and an empty "Finish".
inline std::unique_ptr<Engine> startLevel(const std::string& text, const ChaseSettings& s = {}, std::uint64_t seed = 1) {
  auto e = makeEngine(chasePrefs(s), seed);
  auto data = std::make_shared<scenes::GameSceneData>(scenes::loadGameSceneData(HP_SOURCE_DIR "/data", false));
  data->level = level::parseLevel(text, "chase_test.txt");
  e->registerPrefab("Prefabs/MultiSceneManager", [](GameObject& g) { g.addComponent<MultiSceneManager>(); });
  e->scenes().add("Game", [data](Engine& en) { scenes::buildGameScene(en, *data); });
  e->scenes().add("Finish", [](Engine&) {});
  e->loadFirstScene("Game");
  e->frame(1.0f / 60);
  return e;
}

inline Sing_Game& director() { return *Sing_Game::This(); }
inline StudentAI& student() { return *director().studentContr; }
inline TeacherController& teacher() { return *director().teacherContr; }
inline Rule& rule() { return *director().rule; }
inline Canvas_Game& hud() { return *director().canvasGame; }

// The student stops walking and stands where the test puts it.
inline void holdStudentAt(Vec3 p) {
  student().navMeshAgent->setEnabled(false);
  student().transform().setPosition(p);
}

// Runs frames until `done` or `seconds` of unscaled time; true when done.
template <class Pred>
bool runUntil(Engine& e, Pred done, double seconds, float dt = 1.0f / 60) {
  for (int i = 0, n = int(seconds / dt); i < n; ++i) {
    if (done()) return true;
    e.frame(dt);
  }
  return done();
}

}  // namespace hp::test
