#pragma once
// The teacher bot of a replay's playback: no judgement of its own, it does with the same hands what
// the recorded bot did, at the same point of the same frames.
#include "engine/core/component.h"
#include "engine/replay/player.h"
#include "game/bot/bot_hands.h"

namespace hp::bot {

class ReplayedBot : public Component {
 public:
  explicit ReplayedBot(const replay::Player& player) : player_(player) {}
  void start() override { play(ActPhase::Start); }
  void update() override { play(ActPhase::Update); }
  void actBetweenFrames(std::uint8_t code);

 private:
  void play(ActPhase phase);

  const replay::Player& player_;
  BotHands hands_;
};

// Lets the player's bot events reach the game: the bot joins as a ReplayedBot on an object of the
// recorded bot's name, leaves with it, and acts between frames through it.
void playBotsFrom(replay::Player& player, Engine& engine);

}  // namespace hp::bot
