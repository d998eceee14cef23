/*
 * Turns recorded act codes back into hand movements by two routes: play takes the player's current
 * list, and the onAgent callback passes single codes to the live bot.
 */
#include "game/bot/replayed_bot.h"

#include "engine/core/engine.h"
#include "game/gameplay/Sing_Game.h"

namespace hp::bot {

void ReplayedBot::play(ActPhase phase) {
  Sing_Game* d = Sing_Game::This();
  if (!d) return;
  for (std::uint8_t code : player_.agentActs()) {
    Act act;
    ActPhase when;
    // Both start and update run this loop, so the phase test keeps an act from being done in both.
    if (decodeAct(code, act, when) && when == phase) hands_.act(engine(), *d, act, phase);
  }
}

void ReplayedBot::actBetweenFrames(std::uint8_t code) {
  Act act;
  ActPhase when;
  if (Sing_Game* d = Sing_Game::This(); d && decodeAct(code, act, when)) hands_.act(engine(), *d, act, ActPhase::Between);
}

void playBotsFrom(replay::Player& player, Engine& engine) {
  // Shared with the callback, which outlives this call; an empty Ref means acts are dropped.
  auto bot = std::make_shared<Ref<ReplayedBot>>();
  player.onAgent = [&player, &engine, bot](const replay::Event& e) {
    if (e.kind == replay::EventKind::AgentOn) {
      if (auto* old = bot->get()) engine.destroy(old->gameObject());
      *bot = &engine.createObject("TeacherBot").addComponent<ReplayedBot>(player);
    } else if (auto* b = bot->get()) {
      if (e.kind == replay::EventKind::AgentOff) engine.destroy(b->gameObject());
      else b->actBetweenFrames(e.code);
    }
  };
}

}  // namespace hp::bot
