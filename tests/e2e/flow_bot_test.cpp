// The channel's "bot" command on the real binary: it hands over the teacher only in a game, plays
// it through the step button, and lets go when told to.
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

constexpr int kGaugeLooks = 6;

json botWithId(const std::string& id) {
  json c = bot(4);
  c["id"] = id;
  return c;
}

json botOffWithId(const std::string& id) {
  json c = botOff();
  c["id"] = id;
  return c;
}

TEST(FlowBot, TakesTheTeacherOnlyInAGameAndLetsGoWhenTold) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += {botWithId("on the menu"), botOffWithId("off on the menu")};
  c += startAGame({});
  c += {botWithId("in the game"), advance(15), botOffWithId("off in the game"),
        advance(3)};  // the step that was under way ends and the gauge fills again
  for (int i = 0; i < kGaugeLooks; ++i)
    c += {get("Canvas_Game/Rule/RuleFill", "gauge " + std::to_string(i)), advance(0.5)};
  auto launch = player.launch(c, true);
  for (auto& a : launch.answers)
    if (!a.contains("id")) {
      EXPECT_EQ(a["ok"], true) << a;
    }

  EXPECT_EQ(launch.answer("on the menu")["ok"], false);
  EXPECT_EQ(launch.answer("on the menu")["error"],
            "the bot plays the teacher of the 'Game' scene; the active scene is 'Menu'");
  EXPECT_EQ(launch.answer("off on the menu")["steps"], 0);

  json on = launch.answer("in the game");
  EXPECT_EQ(on["ok"], true) << on;
  EXPECT_EQ(on["seed"], 4);
  json off = launch.answer("off in the game");
  EXPECT_EQ(off["ok"], true) << off;
  EXPECT_GT(off["steps"].get<int>(), 3) << "fifteen seconds of play without a step";
  for (int i = 0; i < kGaugeLooks; ++i)  // no one taps the step button now: the gauge stays full
    EXPECT_EQ(launch.answer("gauge " + std::to_string(i))["fill"], 1.0) << "look " << i;
}

}  // namespace
