#pragma once
// Plays a replay into an engine: when the recorded scene is built it puts back the engine's state of
// that moment (clock, generator, held input, screen size), then each step() feeds one recorded frame:
// what came before it, the input it took, and the frame itself with its recorded delta. A driver sets
// the pace: one step per wall frame is 1x, k steps k x, and "from the start to frame N" is a new
// engine and player stepped N times without drawing.
#include <functional>

#include "engine/core/engine.h"
#include "engine/replay/replay.h"

namespace hp::replay {

// The component of `object` that offers `op` (of type `type` when that is not empty), or null.
Component* findOperation(GameObject& object, std::string_view type, std::string_view op);

class Player {
 public:
  Player(Engine& engine, Replay replay);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const Replay& replay() const { return replay_; }
  bool started() const { return started_; }  // the recorded scene has been built
  std::size_t frame() const { return frame_; }  // frames fed so far
  std::size_t frames() const { return replay_.deltas.size(); }
  bool done() const { return frame_ >= frames(); }
  // Feeds the next recorded frame (nothing once done, or before the recorded scene is built).
  void step();

  // The automated player's acts recorded inside the frame that is running, in order.
  const std::vector<std::uint8_t>& agentActs() const { return inFrameActs_; }
  // The game's part: its automated player joining, leaving and acting between frames.
  std::function<void(const Event&)> onAgent;

 private:
  void restoreStart();
  void apply(const Event& e);

  Engine& engine_;
  Replay replay_;
  std::size_t frame_ = 0;
  std::size_t nextEvent_ = 0;
  bool started_ = false;
  std::vector<std::uint8_t> inFrameActs_;
  unsigned buildingId_ = 0;
};

}  // namespace hp::replay
