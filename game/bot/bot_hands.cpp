/*
 * Carries out the bot's acts on the game's own controls and notes each one, packed with its phase
 * into a byte, for the replay recorder. Turning spans many calls: steering_ records that the
 * pointer is down, so the first turn presses, later ones go on dragging, and release() lifts it.
 */
#include "game/bot/bot_hands.h"

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/replay/recorder.h"
#include "game/gameplay/Sing_Game.h"

namespace hp::bot {
namespace {

constexpr float kDragPixelsPerFrame = 5;  // a finger sliding at a steady pace on the drag panel
constexpr int kPhaseShift = 4;

// With no stored preference the drag panel is used; a value other than 1 selects the stick.
bool touchControl(Engine& engine) { return engine.prefs().getInt("Control - Touch", 1) == 1; }

}  // namespace

// The act fills the low four bits, so it must stay below 16. Act 3 in phase 1 gives 3 | 16 = 19.
std::uint8_t actCode(Act act, ActPhase phase) { return std::uint8_t(std::uint8_t(act) | (std::uint8_t(phase) << kPhaseShift)); }

// Reverses actCode: 19 & 15 = 3 and 19 >> 4 = 1. On an invalid byte the outputs are left
// untouched.
bool decodeAct(std::uint8_t code, Act& act, ActPhase& phase) {
  std::uint8_t a = code & ((1 << kPhaseShift) - 1), p = code >> kPhaseShift;
  if (a >= std::uint8_t(Act::Count) || p > std::uint8_t(ActPhase::Update)) return false;
  act = Act(a);
  phase = ActPhase(p);
  return true;
}

void BotHands::act(Engine& engine, Sing_Game& d, Act act, ActPhase phase) {
  switch (act) {
    case Act::AutoStepOff: d.rule->UA_AutoToggleSwitch(false); break;
    case Act::TurnLeft: turn(engine, d, -1); break;
    case Act::TurnRight: turn(engine, d, 1); break;
    case Act::Release:
      // A release with no pointer down changes nothing, so it returns before the recorder can note
      // it.
      if (!release(engine, d)) return;
      break;
    case Act::Tap: d.rule->stepButton->onClick.invoke(); break;
    case Act::Count: return;
  }
  if (auto* recorder = engine.findSystem<replay::Recorder>()) recorder->noteAgentAct(actCode(act, phase));
}

void BotHands::turn(Engine& engine, Sing_Game& d, float sign) {
  if (touchControl(engine)) {
    TouchPanel& panel = *d.touchPanel;
    if (!steering_) panel.onPointerDown({fingerX_, 0}, {0, 0});
    // The position and the step must agree: from 100, a right turn drags to 105 with a step of 5.
    fingerX_ += sign * kDragPixelsPerFrame;
    panel.onPointerDrag({fingerX_, 0}, {sign * kDragPixelsPerFrame, 0});
  } else {
    JoystickX& stick = *d.joystickX;
    if (!steering_) stick.onPointerDown({0, 0}, {0, 0});
    stick.touchSlider->setValue(sign);
  }
  steering_ = true;
}

bool BotHands::release(Engine& engine, Sing_Game& d) {
  if (!steering_) return false;
  steering_ = false;
  // Either control may already be gone when the bot is taken off with its scene.
  if (touchControl(engine)) {
    if (auto* panel = d.touchPanel.get()) panel->onPointerUp({0, 0}, {0, 0});
  } else if (auto* stick = d.joystickX.get()) {
    stick->onPointerUp({0, 0}, {0, 0});
  }
  return true;
}

}  // namespace hp::bot
