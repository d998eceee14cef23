/*
 * Records each game and translates between replay values and the settings store. When a scene is
 * about to be built, a running recording is closed with a result read from the store; if that
 * scene is "Game", a new one begins with the setup of that moment. Setup names carry a "store:" or
 * "setup:" prefix, by which restoreSetup puts them back and factsOf sums them up.
 */
#include "scenes/game_replays.h"

#include "engine/core/log.h"
#include "engine/replay/build_id.h"
#include "engine/replay/recorder.h"
#include "game/results/Finish.h"
#include "game/shell/LastGameReplay.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/replay_shelf.h"

namespace hp::scenes {
namespace {

using replay::Value;

constexpr const char* kStorePrefix = "store:";
constexpr const char* kDev = "setup:dev";
constexpr const char* kCharacters = "setup:characters";
constexpr const char* kShell = "setup:shell";  // the start scene's lasting objects (wallet, ads) were there
constexpr const char* kAds = "setup:ads";
constexpr const char* kServices = "setup:services";
constexpr const char* kSeed = "setup:seed";
constexpr const char* kEnd = "end";
constexpr const char* kWin = "win";
constexpr const char* kHudSeconds = "hud_seconds";
constexpr const char* kNotebooks = "notebooks";

std::int64_t integer(const std::vector<Value>& values, std::string_view name, std::int64_t def) {
  const Value* v = replay::find(values, name);
  return v && v->type == Value::Type::Int ? v->integer : def;
}

std::string text(const std::vector<Value>& values, std::string_view name) {
  const Value* v = replay::find(values, name);
  return v && v->type == Value::Type::Text ? v->text : "";
}

// The stored type decides the replay type, so restoreSetup can call the matching setter. Whatever
// is neither an int nor a float must be a string, or std::get throws.
Value storeValue(const std::string& key, const Prefs::Value& v) {
  std::string name = kStorePrefix + key;
  if (auto* i = std::get_if<std::int32_t>(&v)) return replay::intValue(name, *i);
  if (auto* f = std::get_if<float>(&v)) return replay::floatValue(name, *f);
  return replay::textValue(name, std::get<std::string>(v));
}

// Ends the recording even if nothing is kept of it. The bytes are encoded once for both uses, and
// a failure to file them is only logged, so the next scene is still built.
void fileGame(Engine& engine, replay::Recorder& recorder, const GameSetup& setup, const std::string& next) {
  auto replay = recorder.end(gameResult(engine.prefs(), next));
  if (!replay) return;
  std::string bytes = replay::encode(*replay);
  if (next == "Finish") LastGameReplay::Set(bytes);
  if (setup.replaysDir.empty()) return;
  std::string error;
  if (!fileReplay(setup.replaysDir, *replay, bytes, setup.keepEveryReplay, error))
    log::warning("replay: " + error + "; the game's replay is not kept");
}

}  // namespace

const char* difficultyName(int difficulty) {
  return difficulty == 0 ? "easy" : difficulty == 2 ? "hard" : "normal";
}

GameFacts factsOf(const std::vector<Value>& setup, const std::vector<Value>& result) {
  auto store = [&](const char* key, std::int64_t def) { return integer(setup, std::string(kStorePrefix) + key, def); };
  GameFacts f;
  f.difficulty = int(store(MultiSceneManager::difficultyKey, 1));
  f.speedMode = int(store(MultiSceneManager::speedModeKey, 1));
  f.night = store(MultiSceneManager::isNightModeKey, 0) == 1;
  f.characters = integer(setup, kCharacters, 1) == 1;
  f.finished = text(result, kEnd) == "Finish";
  f.win = integer(result, kWin, 0) == 1;
  f.hudSeconds = int(integer(result, kHudSeconds, 0));
  f.notebooks = int(integer(result, kNotebooks, 0));
  return f;
}

std::vector<Value> gameSetup(Engine& engine, const GameSetup& setup) {
  std::vector<Value> out;
  for (const auto& [key, v] : engine.prefs().values()) {
    // Leaves room for the six setup values pushed after the loop: with a limit of 100 it stops at
    // 94 store values, and the total is exactly 100. One more setup value means raising this 6.
    if (out.size() + 6 >= replay::Limits::kMaxValues) {
      log::warning("replay: the settings store holds more keys than a replay keeps; the rest are left out");
      break;
    }
    // This 6 is the length of "store:", which storeValue puts before the key. An entry that is too
    // long is skipped alone, and the loop goes on.
    if (key.size() + 6 > replay::Limits::kMaxText ||
        (std::holds_alternative<std::string>(v) && std::get<std::string>(v).size() > replay::Limits::kMaxText))
      continue;  // no game setting is that long
    out.push_back(storeValue(key, v));
  }
  out.push_back(replay::intValue(kDev, setup.dev));
  out.push_back(replay::intValue(kCharacters, setup.characters));
  out.push_back(replay::intValue(kShell, MultiSceneManager::This() != nullptr));
  out.push_back(replay::textValue(kAds, setup.ads));
  out.push_back(replay::intValue(kServices, int(setup.services)));
  out.push_back(replay::intValue(kSeed, std::int64_t(setup.seed)));
  return out;
}

// The outcome keys are read only for a game that reached "Finish". Otherwise they stay out, and
// factsOf reports no win, 0 seconds and 0 notebooks.
std::vector<Value> gameResult(const Prefs& prefs, const std::string& next) {
  std::vector<Value> out{replay::textValue(kEnd, next)};
  if (next != "Finish") return out;
  out.push_back(replay::intValue(kWin, prefs.getInt(Finish::isWinKey, 0) == 1));
  out.push_back(replay::intValue(kHudSeconds, prefs.getInt(Finish::timeKey, 0)));
  out.push_back(replay::intValue(kNotebooks, prefs.getInt(Finish::bookCountKey, 0)));
  return out;
}

void restoreSetup(const std::vector<Value>& values, Prefs& prefs, GameSetup& setup) {
  const std::string prefix = kStorePrefix;
  for (const Value& v : values) {
    if (v.name.rfind(prefix, 0) != 0) continue;
    std::string key = v.name.substr(prefix.size());
    if (v.type == Value::Type::Int) prefs.setInt(key, std::int32_t(v.integer));
    else if (v.type == Value::Type::Float) prefs.setFloat(key, v.real);
    else prefs.setString(key, v.text);
  }
  setup.dev = integer(values, kDev, 0) == 1;
  setup.characters = integer(values, kCharacters, 1) == 1;
  setup.ads = text(values, kAds);
  auto services = integer(values, kServices, 0);
  // Checked before the cast, because a replay can hold any number: 0 to 2 are taken as they are,
  // while 7 or -1 becomes Online.
  setup.services = services >= 0 && services <= 2 ? gameservices::Availability(services) : gameservices::Availability::Online;
  setup.seed = std::uint64_t(integer(values, kSeed, 1));
  setup.afterEntry = integer(values, kShell, 0) == 1 ? "Game" : "";
}

void recordGames(Engine& engine, const GameSetup& setup) {
  auto& recorder = engine.system<replay::Recorder>();
  // The handler has its own copy of setup but only references to the engine and the recorder, so
  // both must outlive it.
  engine.scenes().sceneBuilding.subscribe([&engine, &recorder, setup](const SceneInfo& s) {
    // Ending comes before beginning: when "Game" follows "Game", the first recording is filed
    // before the second starts.
    if (recorder.recording()) fileGame(engine, recorder, setup, s.name);
    if (s.name == "Game") recorder.begin(replay::buildId(), gameSetup(engine, setup));
  });
}

}  // namespace hp::scenes
