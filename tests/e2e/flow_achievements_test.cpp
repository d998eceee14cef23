// A won game on easy through the real binary's automation channel: the results screen shows the
// time as the best one and its achievements button lists the win as unlocked; after a restart the
// menu's achievements and leaderboards screens still have both.
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kFinish = "Canvas_Finish/";
const std::string kAchievements = "GameServices_Controller/PanelAchievements/Card/";
const std::string kLeaderboards = "GameServices_Controller/PanelLeaderboards/Card/";
// The bot wins on easy with this seed; balance changes may make it lose, and then another is needed.
constexpr std::uint64_t kWinningSeed = 1;

TEST(FlowAchievements, AWinOnEasyShowsItsBestTimeAndItsAchievementAlsoAfterARestart) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  c += startAGame({"ButtonEasy", "ButtonSpeed2"});
  c += {bot(kWinningSeed),
        waitScene("Finish", kWholeGame),
        prefs("result"),
        advance(4),  // the result panels come in one after the other; the win is reported with the last
        expectPath(kFinish + "PanelResult", {{"active", true}}),
        expectPref("Achievements - Win Easy", 1),
        get(kFinish + "PanelWin", "win"),
        get(kFinish + "PanelResult/Time/Value", "time"),
        get(kFinish + "PanelResult/BestTime/Value", "best"),
        expectLog("Submit Achievement: WinEasy"),
        click(kFinish + "PanelMenu/ButtonAchievements"),
        get(kAchievements + "WinEasy/State", "unlocked"),
        click(kAchievements + "ButtonClose"),
        click(kFinish + "PanelMenu/ButtonMenu"),
        waitScene("Menu")};
  auto first = player.launch(c);
  json result = first.answer("result")["prefs"];
  ASSERT_EQ(result["Game Result - Is Win"]["value"], 1)
      << "the bot lost on easy with seed " << kWinningSeed << ": choose a seed that wins";
  int seconds = result["Game Result - Time"]["value"];
  EXPECT_EQ(result["Best Time - Easy"]["value"], seconds);
  EXPECT_EQ(first.answer("win")["active"], true);
  EXPECT_EQ(first.answer("time")["text"], clockText(seconds));
  EXPECT_EQ(first.answer("best")["text"], clockText(seconds));
  std::string unlocked = first.answer("unlocked")["text"];
  EXPECT_EQ(unlocked.rfind("Unlocked ", 0), 0u) << unlocked;

  auto again = player.launch({waitScene("Menu"),
                              click("Canvas_Menu/Main/BottomRow/ButtonAchievements"),
                              get(kAchievements + "WinEasy/State", "unlocked"),
                              click(kAchievements + "ButtonClose"),
                              click("Canvas_Menu/Main/BottomRow/ButtonLeaderboard"),
                              get(kLeaderboards + "BestTime_Easy/Best", "best")});
  EXPECT_EQ(again.answer("unlocked")["text"], unlocked);
  EXPECT_EQ(again.answer("best")["text"], "Best: " + clockText(seconds));
}

}  // namespace

namespace {

// Signed in, but the service fails every submission (--services failing): the win's achievement is
// not marked as sent, so the next win, with the service working, sends it again and marks it.
TEST(FlowAchievements, AWinWhoseAchievementFailedToSubmitIsSentAgainAtTheNextWin) {
  Player player;
  auto winOnEasy = [](std::vector<json> c) {
    c += pastTheLoadingStrip();
    c += startAGame({"ButtonEasy", "ButtonSpeed2"});
    c += {bot(kWinningSeed), waitScene("Finish", kWholeGame), expectPref("Game Result - Is Win", 1),
          advance(4), expectLog("Submit Achievement: WinEasy")};
    return c;
  };
  auto failing = winOnEasy(throughTheNewsAndTheGift());
  failing += {expectLog("Achivement failed to submit: AchievementSubmitFailed"),
              expectNoPref("Achievements - Win Easy"), expectNoPref("Achievements - First Launch")};
  player.launch(failing, false, {"--services", "failing"});

  auto working = winOnEasy(toTheMenu());
  working += {expectLog("Submit achievement result: True message:Success"), expectPref("Achievements - Win Easy", 1),
              expectPref("Achievements - First Launch", 1), click(kFinish + "PanelMenu/ButtonAchievements"),
              get(kAchievements + "WinEasy/State", "unlocked")};
  auto second = player.launch(working);
  std::string unlocked = second.answer("unlocked")["text"];
  EXPECT_EQ(unlocked.rfind("Unlocked ", 0), 0u) << unlocked;
}

}  // namespace
