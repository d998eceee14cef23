// A game through the real binary's automation channel: started from the menu as a player starts
// it, played to its end by the teacher bot, its result on the results screen and back to the menu.
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kFinish = "Canvas_Finish/";

TEST(FlowGame, TheBotPlaysAGameToItsEndAndTheResultsScreenShowsItThenTheMenu) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame({"ButtonSpeed2"});
  c += {bot(1),
        waitScene("Finish", kWholeGame),
        prefs("result"),
        advance(4),  // the result panels come in one after the other
        expectPath(kFinish + "PanelResult", {{"active", true}}),
        get(kFinish + "PanelWin", "win"),
        get(kFinish + "PanelLose", "lose"),
        get(kFinish + "PanelResult/Difficulty", "difficulty"),
        get(kFinish + "PanelResult/Time/Value", "time"),
        get(kFinish + "PanelResult/BestTime/Value", "best"),
        click(kFinish + "PanelMenu/ButtonMenu"),
        waitScene("Menu"),
        expectPath("Canvas_Menu/Main/Buttons/ButtonPlay", {{"active", true}, {"interactable", true}})};
  auto launch = player.launch(c);

  json result = launch.answer("result")["prefs"];
  for (const char* key : kResultKeys) ASSERT_TRUE(result.contains(key)) << key << " not written: " << result;
  bool won = result["Game Result - Is Win"]["value"] == 1;
  int seconds = result["Game Result - Time"]["value"];
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(launch.answer("win")["active"], won);
  EXPECT_EQ(launch.answer("lose")["active"], !won);
  EXPECT_EQ(launch.answer("difficulty")["text"], "NORMAL");
  EXPECT_EQ(launch.answer("time")["text"], clockText(seconds));
  EXPECT_EQ(launch.answer("best")["text"], won ? clockText(seconds) : "--:--");
}

}  // namespace
