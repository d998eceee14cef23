// A game left from the HUD's pause menu through the real binary's automation channel: the game
// stands still under the pause, the way out leads to the menu, and no result is written. A game
// whose window loses the focus stands still until the player resumes it.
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

// The channel's focus command is what the window sends on Alt-Tab: the clock stops with the focus,
// stays stopped when it comes back, and runs again from the pause menu's continue.
TEST(FlowPause, AGameThatLosesTheFocusWaitsForTheResume) {
  Player player;
  const std::string hud = "Canvas_Game/";
  const std::string seconds = hud + "InterfaceMenu/TimerSecond";
  auto c = throughTheNewsAndTheGift();
  c += startAGame({});
  c += {advance(3),
        json{{"cmd", "focus"}, {"focused", false}},
        get(seconds, "left at"),
        advance(3),
        get(seconds, "unfocused"),
        json{{"cmd", "focus"}, {"focused", true}},
        advance(3),
        get(seconds, "back"),
        expectPath(hud + "PauseMenu", {{"active", true}}),
        click(hud + "PauseMenu/Card/ButtonContinue"),
        advance(3),
        get(seconds, "resumed")};
  auto launch = player.launch(c);
  std::string leftAt = launch.answer("left at")["text"];
  EXPECT_NE(leftAt, "0") << "the clock ran before the focus went";
  EXPECT_EQ(launch.answer("unfocused")["text"], leftAt) << "the clock ran on without the focus";
  EXPECT_EQ(launch.answer("back")["text"], leftAt) << "the focus alone woke the game";
  EXPECT_NE(launch.answer("resumed")["text"], leftAt) << "continue did not wake the game";
}

}  // namespace
