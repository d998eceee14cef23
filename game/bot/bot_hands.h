#pragma once
// The teacher bot's hands: the only way it acts on the game (steering, the step button, the HUD's
// automatic step). Each act is heard by a replay being recorded, and a replay's playback acts through
// the same hands, so a bot's game plays again exactly without the bot's judgement.
#include <cstdint>

class Sing_Game;

namespace hp {
class Engine;
}

namespace hp::bot {

enum class Act : std::uint8_t { AutoStepOff, TurnLeft, TurnRight, Release, Tap, Count };
// When an act happened: the bot's start, its update, or between frames (it was taken off).
enum class ActPhase : std::uint8_t { Between, Start, Update };

// An act and its phase in one byte, as a replay keeps it; false for a byte that is neither.
std::uint8_t actCode(Act act, ActPhase phase);
bool decodeAct(std::uint8_t code, Act& act, ActPhase& phase);

class BotHands {
 public:
  // Does the act on the game of `director` and tells a recording about it.
  void act(Engine& engine, Sing_Game& director, Act act, ActPhase phase);
  bool steering() const { return steering_; }

 private:
  void turn(Engine& engine, Sing_Game& d, float sign);
  bool release(Engine& engine, Sing_Game& d);  // false when nothing was held

  bool steering_ = false;
  float fingerX_ = 0;  // where its finger is on the drag panel
};

}  // namespace hp::bot
