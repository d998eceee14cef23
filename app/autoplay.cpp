/*
 * Plays games with a bot at the controls and turns them into JSON reports. runAutoplay copies the
 * options into a plan, gives it a new seed for each game and hands it to playGame, which builds an
 * engine, adds the bot when the "Game" scene loads and runs frames until that scene is left, a
 * quit is requested or the time limit is reached. The engine's prefs carry settings in and results
 * out: difficulty and speed are stored before the engine is built, and the result keys are read
 * back once "Finish" is active.
 */
#include "app/autoplay.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <iostream>

#include "engine/core/prefs.h"
#include "game/bot/teacher_bot.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/data_error.h"
#include "scenes/registry.h"

namespace hp::app {
namespace {

constexpr const char* kWinKey = "Game Result - Is Win";
constexpr const char* kTimeKey = "Game Result - Time";
constexpr const char* kBooksKey = "Game Result - Book Count";

std::unique_ptr<Prefs> settingsFor(const GamePlan& plan) {
  auto prefs = Prefs::inMemory();
  prefs->setInt(MultiSceneManager::difficultyKey, plan.difficulty);
  prefs->setInt(MultiSceneManager::speedModeKey, plan.speedMode);
  return prefs;
}

// A missing key reads as 0, so a store without the win key gives "loss"; keysWritten is what tells
// that apart from a game that really was lost.
void readResult(const Prefs& prefs, GameReport& r) {
  r.keysWritten = prefs.hasKey(kWinKey) && prefs.hasKey(kTimeKey) && prefs.hasKey(kBooksKey);
  r.result = prefs.getInt(kWinKey, 0) == 1 ? "win" : "loss";
  r.time = prefs.getInt(kTimeKey, 0);
  r.notebooks = prefs.getInt(kBooksKey, 0);
}

}  // namespace

GameReport playGame(const std::filesystem::path& dataRoot, const GamePlan& plan,
                    const std::function<void(Engine&)>& onFrame) {
  using clock = std::chrono::steady_clock;
  auto began = clock::now();
  GameReport r;
  r.seed = plan.seed;
  r.difficulty = plan.difficulty;
  r.speedMode = plan.speedMode;
  Engine engine(EnginePaths{dataRoot, {}}, settingsFor(plan), plan.seed);
  scenes::GameSetup setup;
  setup.dev = plan.dev;
  setup.characters = plan.characters;
  setup.seed = plan.seed;
  setup.replaysDir = plan.replaysDir;
  setup.keepEveryReplay = true;
  setup.record = !plan.replaysDir.empty();
  scenes::registerGame(engine, setup);
  Ref<bot::TeacherBot> bot;
  // Subscribed before loadFirstScene, or the load that starts the game would pass unseen and no
  // bot would play.
  engine.scenes().sceneLoaded.subscribe([&](const SceneInfo& s) {
    if (s.name == "Game") bot = &engine.createObject("TeacherBot").addComponent<bot::TeacherBot>(plan.seed);
  });
  engine.loadFirstScene("Game");
  if (onFrame) onFrame(engine);
  while (engine.scenes().activeScene().name == "Game" && !engine.quitRequested() &&
         engine.time().time < plan.timeLimit) {
    // Read before the frame runs, because that frame may load "Finish" and the bot goes with its
    // scene; the last count then stays in the report.
    if (bot) r.steps = bot->steps();
    engine.frame(plan.frameDelta);
    ++r.frames;
    if (onFrame) onFrame(engine);
  }
  r.simSeconds = engine.time().time;
  // The scene is tested first, so a game that reached "Finish" counts as won or lost even if a
  // quit was requested too.
  if (engine.scenes().activeScene().name == "Finish")
    readResult(engine.prefs(), r);
  else
    r.result = engine.quitRequested() ? "quit" : "timeout";
  r.wallMs = std::chrono::duration<double, std::milli>(clock::now() - began).count();
  return r;
}

std::string toJson(const GameReport& r) {
  nlohmann::ordered_json j{{"seed", r.seed},         {"difficulty", r.difficulty}, {"speed_mode", r.speedMode},
                           {"result", r.result},     {"time", r.time},             {"notebooks", r.notebooks},
                           {"steps", r.steps},       {"frames", r.frames},         {"sim_seconds", r.simSeconds},
                           {"wall_ms", r.wallMs},    {"keys_written", r.keysWritten}};
  return j.dump();
}

int runAutoplay(const Options& opt, const std::filesystem::path& dataRoot, std::ostream& out) {
  GamePlan plan;
  plan.difficulty = opt.difficulty;
  plan.speedMode = opt.speedMode;
  plan.timeLimit = opt.gameTimeLimit;
  plan.frameDelta = opt.fixedDelta;
  plan.dev = opt.dev;
  plan.characters = opt.characters;
  plan.replaysDir = opt.replaysDir;
  int wins = 0, losses = 0, timeouts = 0;
  double gameTime = 0, sim = 0, wallMs = 0;
  for (int i = 0; i < opt.games; ++i) {
    plan.seed = opt.seed + std::uint64_t(i);
    GameReport r;
    try {
      r = playGame(dataRoot, plan);
    } catch (const DataError& e) {
      out.flush();
      std::cerr << "hallpass: " << e.what() << '\n';
      return 1;
    }
    out << toJson(r) << '\n' << std::flush;
    wins += r.result == "win";
    losses += r.result == "loss";
    timeouts += r.result == "timeout";
    gameTime += r.time;
    sim += r.simSeconds;
    wallMs += r.wallMs;
  }
  // Timeouts and quits lower the win rate but not the mean time, which divides by finished games.
  // Of 10 games with 6 wins, 2 losses and 2 timeouts, win_rate is 0.6 and mean_time divides by 8.
  int finished = wins + losses;
  nlohmann::ordered_json summary{{"summary", true},
                                 {"games", opt.games},
                                 {"wins", wins},
                                 {"losses", losses},
                                 {"timeouts", timeouts},
                                 {"win_rate", opt.games ? double(wins) / opt.games : 0.0},
                                 {"mean_time", finished ? gameTime / finished : 0.0},
                                 {"sim_seconds_per_wall_second", wallMs > 0 ? sim / (wallMs / 1000) : 0.0}};
  out << summary.dump() << '\n';
  return 0;
}

}  // namespace hp::app
