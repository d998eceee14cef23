// A game left from the HUD's pause menu through the real binary's automation channel: the game
// stands still under the pause, the way out leads to the menu, and no result is written.
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

TEST(FlowPause, LeavingAGameFromThePauseMenuWritesNoResult) {
  Player player;
  const std::string hud = "Canvas_Game/";
  auto c = throughTheNewsAndTheGift();
  c += startAGame({});
  c += {bot(3),
        advance(10),
        botOff(),  // the player's hand leaves the steering for the pause button
        click(hud + "InterfaceMenu/ButtonPause"),
        expectPath(hud + "PauseMenu", {{"active", true}}),
        get(hud + "InterfaceMenu/TimerSecond", "paused at"),
        advance(2),
        get(hud + "InterfaceMenu/TimerSecond", "still at"),
        click(hud + "PauseMenu/Card/ButtonExit"),
        waitScene("Menu")};
  for (const char* key : kResultKeys) c.push_back(expectNoPref(key));
  auto launch = player.launch(c);
  EXPECT_EQ(launch.answer("still at")["text"], launch.answer("paused at")["text"])
      << "the game went on under the pause";
  EXPECT_EQ(launch.process.err.find("scene 'Finish' loaded"), std::string::npos);

  std::vector<json> again = toTheMenu();
  for (const char* key : kResultKeys) again.push_back(expectNoPref(key));
  player.launch(again);
}

}  // namespace
