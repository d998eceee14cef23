#pragma once
// Records what reaches the game from the moment a scene is built: each frame's delta and the input
// it took, focus and pause changes, game view sizes, operations called by name, and the acts of the
// game's own automated player. Behaviour-neutral: it only reads (the run's generator included).
#include <optional>

#include "engine/core/engine.h"
#include "engine/replay/replay.h"

namespace hp::replay {

class Recorder : public System {
 public:
  explicit Recorder(Engine& engine) : engine_(engine) {}

  // Starts a recording of the scene now being built (call it from SceneManager::sceneBuilding);
  // `setup` is what shaped the game. A recording in progress is dropped.
  void begin(std::string build, std::vector<Value> setup);
  bool recording() const { return replay_.has_value(); }
  // Ends the recording: the replay with its result. Empty when none was running, or when the game
  // outgrew what a replay may hold (a warning said so then).
  std::optional<Replay> end(std::vector<Value> result);

  // Outside actions on the game, heard between frames (or, for the agent's acts, inside one too).
  void noteCall(const std::string& path, const std::string& component, const std::string& op);
  void noteAgentOn(std::uint64_t seed);
  void noteAgentOff();
  void noteAgentAct(std::uint8_t code);

  void beginFrame() override;
  void endFrame() override { inFrame_ = false; }
  void applicationPause(bool paused) override { note(flagEvent(EventKind::Pause, paused)); }
  void applicationFocus(bool focused) override { note(flagEvent(EventKind::Focus, focused)); }

 private:
  static Event flagEvent(EventKind kind, bool on);
  // Between frames an event belongs to the next frame; inside one, to it.
  void note(Event e);
  void noteScreen();
  void overflow();

  Engine& engine_;
  std::optional<Replay> replay_;
  bool inFrame_ = false;
  Vec2 screen_{0, 0};
};

}  // namespace hp::replay
