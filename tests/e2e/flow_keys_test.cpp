// A player with a keyboard only, through the real binary's automation channel: key presses and
// nothing else (no click, no call) take a first launch from the news through the menu and a game
// (the bot plays it) to the results and back to the menu, and reach every panel of the menu and of
// the game's windows.
#include "scenes/whats_new_scene.h"
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kMenu = "Canvas_Menu/";
const std::string kBeforeStart = kMenu + "PanelSettingsBeforeStart/Card/";
const std::string kPause = "Canvas_Game/PauseMenu/Card/";

std::size_t newsPages() { return hp::scenes::loadNews(HP_SOURCE_DIR "/data").pages.size(); }

std::vector<json> withShift(const std::vector<json>& keys) {
  std::vector<json> c{key("Shift", "press")};
  c += keys;
  c.push_back(key("Shift", "release"));
  return c;
}

// The news by its keys: Left and Right turn the pages (Right stops at the last), Return on the
// focused next button leaves for the menu, where Return thanks the welcome gift away.
std::vector<json> newsAndGiftByKeys() {
  const std::string card = "Canvas_WhatsNew/Card/";
  std::vector<json> c{waitScene("WhatsNew"), expectFocus(card + "ButtonNext"), key("Left"),
                      expectPath(card + "CurrentId", {{"text", "1"}})};
  for (std::size_t page = 2; page <= newsPages() + 1; ++page) c.push_back(key("Right"));
  c += {expectPath(card + "CurrentId", {{"text", std::to_string(newsPages())}}), expectScene("WhatsNew"),
        expectFocus(card + "ButtonNext"), key("Left"),
        expectPath(card + "CurrentId", {{"text", std::to_string(newsPages() - 1)}}), key("Right"), key("Return"),
        waitScene("Menu"), advance(1), expectFocus(kMenu + "PanelGift50Coins/ButtonThanks"), key("Return"), advance(1),
        expectFocus(kMenu + "Main/Buttons/ButtonPlay")};
  return c;
}

TEST(FlowKeys, AKeyboardPlayerGoesFromTheNewsThroughAGameToTheResultsAndBackToTheMenu) {
  Player player;
  auto c = newsAndGiftByKeys();
  c += pastTheLoadingStrip();
  c += {key("Return"), advance(0.5), expectFocus(kBeforeStart + "ButtonStart"),
        key("Up"), expectFocus(kBeforeStart + "ButtonSpeed2"), key("Return"),
        key("Up"), expectFocus(kBeforeStart + "ButtonHard"), key("Left"), key("Left"),
        expectFocus(kBeforeStart + "ButtonEasy"), key("Space")};
  c += withShift({key("Tab"), key("Tab")});  // back past the corner's X, round to the last widget
  c += {expectFocus(kBeforeStart + "ButtonStart"), key("Return"), waitScene("Game"),
        expectPref("Game Settings - Difficulty", 0), expectPref("Game Settings - SpeedMode", 2),
        expectPath("Canvas_Game", {{"focused", nullptr}}),  // in play the keys steer and step
        key("Escape"), expectFocus(kPause + "ButtonContinue"),
        key("Up"), expectFocus(kPause + "SliderSensitivity"), key("Right"),
        expectPath(kPause + "SliderSensitivity", {{"value", 88}}), expectPref("Sensitivity", json{{"float", 88}}),
        key("Down"), expectFocus(kPause + "ButtonContinue"), key("Return"),
        expectPath("Canvas_Game/PauseMenu", {{"active", false}}),
        bot(1), waitScene("Finish", kWholeGame), advance(4),
        expectFocus("Canvas_Finish/PanelMenu/ButtonMenu"), key("Return"), waitScene("Menu"), advance(1),
        expectFocus(kMenu + "Main/Buttons/ButtonPlay")};
  player.launch(c);
}

}  // namespace
