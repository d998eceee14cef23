// "bot": hands the teacher of the running game to the teacher bot, which then plays through the
// same steering and step button a player has while later commands run frames. The bot belongs to
// the "Game" scene and leaves with it.
#include <limits>
#include <string>

#include "app/control/commands.h"
#include "game/bot/teacher_bot.h"

namespace hp::app::control {

namespace {

constexpr const char* kGameScene = "Game";

void dropBot(Context& ctx) {
  if (auto* bot = ctx.bot.get()) ctx.engine.destroy(bot->gameObject());
  ctx.bot.reset();
}

Json bot(Context& ctx, const Request& r) {
  bool on = r.boolean("on");
  if (!on) {
    int steps = ctx.bot ? ctx.bot->steps() : 0;
    dropBot(ctx);
    return {{"on", false}, {"steps", steps}};
  }
  auto seed = std::uint64_t(r.integer("seed", 1, 0, std::numeric_limits<long>::max()));
  long ran = ctx.settle();  // the game's own objects have started, as they have for a player
  const std::string& active = ctx.engine.scenes().activeScene().name;
  if (active != kGameScene)
    throw CommandError("the bot plays the teacher of the '" + std::string(kGameScene) +
                       "' scene; the active scene is '" + active + "'");
  dropBot(ctx);  // a second "on" starts over with the new seed
  ctx.bot = &ctx.engine.createObject("TeacherBot").addComponent<bot::TeacherBot>(seed);
  return {{"on", true}, {"seed", seed}, {"frames", ran}, {"frame", ctx.engine.time().frameCount}};
}

}  // namespace

void addBotCommand(CommandTable& t) { t["bot"] = bot; }

}  // namespace hp::app::control
