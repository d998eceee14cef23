/*
 * Feeds recorded events and frame deltas into a live engine. The constructor subscribes to
 * sceneBuilding, and the first build of the recorded scene puts the start state back; until then
 * step() does nothing, so the Player has to exist before that scene is built. Each step() applies
 * the events stamped with the coming frame, then runs that frame.
 */
#include "engine/replay/player.h"

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace hp::replay {

Component* findOperation(GameObject& object, std::string_view type, std::string_view op) {
  for (auto& c : object.components())
    if (!c->destroyed() && (type.empty() || c->typeName() == type) && c->hasOperation(op)) return c.get();
  return nullptr;
}

Player::Player(Engine& engine, Replay replay) : engine_(engine), replay_(std::move(replay)) {
  buildingId_ = engine_.scenes().sceneBuilding.subscribe([this](const SceneInfo& s) {
    if (!started_ && s.name == replay_.start.scene) restoreStart();
  });
}

// The handler captured `this`, so it must not outlive the Player.
Player::~Player() { engine_.scenes().sceneBuilding.unsubscribe(buildingId_); }

void Player::restoreStart() {
  started_ = true;
  const Start& s = replay_.start;
  Time& t = engine_.time();
  t = s.time;
  // Cleared after the copy, which overwrites the whole clock, this flag included.
  t.inFixedStep = false;
  if (!engine_.random().setState(s.random)) log::warning("replay: the recorded random state is not one; the game goes on from another");
  engine_.input().restore(s.held);
  engine_.system<ui::UiSystem>().setScreenSize(int(s.screen.x), int(s.screen.y));
}

void Player::apply(const Event& e) {
  Input& in = engine_.input();
  switch (e.kind) {
    case EventKind::KeyDown: in.pressKey(Key(e.code)); break;
    case EventKind::KeyUp: in.releaseKey(Key(e.code)); break;
    case EventKind::PointerDown: in.pointer({PointerPhase::Down, e.point}); break;
    case EventKind::PointerMove: in.pointer({PointerPhase::Move, e.point}); break;
    case EventKind::PointerUp: in.pointer({PointerPhase::Up, e.point}); break;
    case EventKind::Focus: engine_.sendApplicationFocus(e.code != 0); break;
    case EventKind::Pause: engine_.sendApplicationPause(e.code != 0); break;
    case EventKind::Screen: engine_.system<ui::UiSystem>().setScreenSize(int(e.point.x), int(e.point.y)); break;
    case EventKind::Call:
      if (GameObject* g = engine_.find(e.path); g && !g->destroyed())
        if (Component* c = findOperation(*g, e.component, e.op)) c->call(e.op);
      break;
    case EventKind::AgentAct:
      // An act inside a frame is queued for agentActs() while engine_.frame() runs; one between
      // frames falls through to onAgent.
      if (e.inFrame) {
        inFrameActs_.push_back(e.code);
        break;
      }
      [[fallthrough]];
    default:
      if (onAgent) onAgent(e);
      break;
  }
}

void Player::step() {
  if (!started_ || done()) return;
  // Events count frames from 1, frame_ counts those done: with frame_ at 0, events stamped 1 go in
  // ahead of deltas[0].
  const auto frame = std::uint32_t(frame_ + 1);
  inFrameActs_.clear();
  while (nextEvent_ < replay_.events.size() && replay_.events[nextEvent_].frame <= frame) {
    const Event& e = replay_.events[nextEvent_++];
    if (e.frame == frame) apply(e);
  }
  engine_.frame(replay_.deltas[frame_]);
  ++frame_;
}

}  // namespace hp::replay
