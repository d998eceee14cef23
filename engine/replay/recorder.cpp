/*
 * Builds a Replay in memory while the game runs. begin() takes the start state, beginFrame() adds
 * a delta and that frame's input, the note methods add what comes from outside, and end() hands
 * the replay over. An empty replay_ means nothing is being recorded, and note() then drops what it
 * gets.
 */
#include "engine/replay/recorder.h"

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace hp::replay {

void Recorder::begin(std::string build, std::vector<Value> setup) {
  Replay r;
  r.build = std::move(build);
  r.setup = std::move(setup);
  r.start.scene = engine_.scenes().activeScene().name;
  r.start.time = engine_.time();
  r.start.random = engine_.random().state();
  r.start.held = engine_.input().held();
  screen_ = engine_.system<ui::UiSystem>().screenSize();
  r.start.screen = screen_;
  replay_ = std::move(r);
  inFrame_ = false;
}

std::optional<Replay> Recorder::end(std::vector<Value> result) {
  if (replay_) replay_->result = std::move(result);
  // The exchange leaves replay_ empty, so a second end() returns nothing.
  return std::exchange(replay_, std::nullopt);
}

Event Recorder::flagEvent(EventKind kind, bool on) {
  Event e;
  e.kind = kind;
  e.code = on ? 1 : 0;
  return e;
}

void Recorder::note(Event e) {
  if (!replay_ || engine_.tearingDown()) return;
  if (replay_->events.size() >= Limits::kMaxEvents) return overflow();
  // With three deltas stored, an event inside the running frame is stamped 3 and one after it 4.
  e.frame = std::uint32_t(replay_->deltas.size() + (inFrame_ ? 0 : 1));
  replay_->events.push_back(std::move(e));
}

void Recorder::noteCall(const std::string& path, const std::string& component, const std::string& op) {
  Event e;
  e.kind = EventKind::Call;
  // Reader::text() refuses anything longer than kMaxText, and one such text would make the whole
  // replay unreadable.
  e.path = path.substr(0, Limits::kMaxText);
  e.component = component.substr(0, Limits::kMaxText);
  e.op = op.substr(0, Limits::kMaxText);
  note(std::move(e));
}

void Recorder::noteAgentOn(std::uint64_t seed) {
  Event e;
  e.kind = EventKind::AgentOn;
  e.seed = seed;
  note(e);
}

void Recorder::noteAgentOff() {
  Event e;
  e.kind = EventKind::AgentOff;
  note(e);
}

void Recorder::noteAgentAct(std::uint8_t code) {
  Event e;
  e.kind = EventKind::AgentAct;
  e.code = code;
  e.inFrame = inFrame_;
  note(e);
}

void Recorder::noteScreen() {
  Vec2 now = engine_.system<ui::UiSystem>().screenSize();
  if (now == screen_) return;
  screen_ = now;
  Event e;
  e.kind = EventKind::Screen;
  e.point = now;
  note(e);
}

void Recorder::beginFrame() {
  if (!replay_) return;
  if (replay_->deltas.size() >= Limits::kMaxFrames) return overflow();
  noteScreen();  // set between frames, so it belongs to this one's "before"
  // The delta goes in and inFrame_ is set before the input is noted, since note() stamps events
  // from both.
  replay_->deltas.push_back(engine_.time().unscaledDeltaTime);
  inFrame_ = true;
  for (const auto& k : engine_.input().keyEvents()) {
    Event e;
    e.kind = k.down ? EventKind::KeyDown : EventKind::KeyUp;
    e.code = std::uint8_t(k.key);
    note(e);
  }
  for (const auto& p : engine_.input().pointerEvents()) {
    Event e;
    e.kind = p.phase == PointerPhase::Down ? EventKind::PointerDown
             : p.phase == PointerPhase::Up ? EventKind::PointerUp
                                           : EventKind::PointerMove;
    e.point = p.position;
    note(e);
  }
}

void Recorder::overflow() {
  log::warning("replay: this game is longer than a replay may hold; it is not recorded");
  // Drops the whole recording, not just its tail; later notes return at once.
  replay_.reset();
}

}  // namespace hp::replay
