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

// One screen over the bare menu: the keys that open it from PLAY, where its focus opens, what the keys do
// inside it, and the keys that close it again (the focus then goes back to PLAY).
struct Panel {
  const char* name;
  std::vector<json> open;
  std::string focus;
  std::vector<json> inside;
  std::vector<json> close{key("Escape")};
};

std::vector<json> join(std::vector<json> a, const std::vector<json>& b) { return a += b; }
// Tab n times from PLAY, then Return on the button reached.
std::vector<json> tabAndReturn(int n) { return join(std::vector<json>(std::size_t(n), key("Tab")), {key("Return")}); }

std::vector<Panel> menuPanels() {
  const std::string settings = kMenu + "PanelSettings/", controls = kMenu + "PanelControl/";
  return {
      {"item shop", tabAndReturn(1), kMenu + "PanelShop/IncreaseSpeed/ButtonBuy",
       join(withShift({key("Tab")}), {expectFocus(kMenu + "ButtonExit")})},
      {"settings", tabAndReturn(2), settings + "ButtonSoundOn",
       {key("Down"), expectFocus(settings + "ToggleNightMode"), key("Return"),
        expectPath(settings + "ToggleNightMode", {{"isOn", true}}), key("Space"),
        expectPath(settings + "ToggleNightMode", {{"isOn", false}})}},
      {"controls", tabAndReturn(3), controls + "ToggleTouch",
       {key("Down"), key("Down"), expectFocus(controls + "SliderSensitivity"), key("Left"),
        expectPath(controls + "SliderSensitivity", {{"value", 52}}), key("Right"),
        expectPath(controls + "SliderSensitivity", {{"value", 70}})}},
      {"achievements", tabAndReturn(4), "GameServices_Controller/PanelAchievements/Card/ButtonClose", {}},
      {"leaderboards", tabAndReturn(5), "GameServices_Controller/PanelLeaderboards/Card/ButtonClose", {}},
      {"coin shop", join(withShift({key("Tab")}), {key("Return")}), "Shop/PanelCoinShop/Card/ButtonWatchAds", {}},
      {"quit question", {key("Escape")}, kMenu + "ExitConfirmation/ButtonNo",
       {key("Left"), expectFocus(kMenu + "ExitConfirmation/ButtonYes"), key("Right")},
       {key("Return")}},
      {"before the start and how to play", {key("Return")}, kBeforeStart + "ButtonStart",
       join(withShift({key("Tab")}), {expectFocus(kBeforeStart + "ButtonHowToPlay"), key("Return"), advance(0.5),
                                      expectFocus(kMenu + "PanelTutorial/ButtonGotIt"), key("Return"), advance(0.5),
                                      expectFocus(kBeforeStart + "ButtonStart")})},
  };
}

TEST(FlowKeys, EveryPanelOfTheMenuOpensWithItsFocusInsideAndGivesItBackToPlay) {
  Player player;
  auto c = newsAndGiftByKeys();
  c += pastTheLoadingStrip();
  for (const Panel& p : menuPanels()) {
    c += p.open;
    c += {advance(1), expectFocus(p.focus)};
    c += p.inside;
    c += p.close;
    c += {advance(1), expectFocus(kMenu + "Main/Buttons/ButtonPlay")};
  }
  player.launch(c);
}

// In play Tab brings the focus to the HUD's buttons (Space and the arrows still step and steer) and
// Return presses one; the windows they open take the keys: the shop window buys with Return and
// closes, the teleport map sends the teacher to the focused point.
TEST(FlowKeys, TheGamesShopWindowAndTeleportMapAreWorkedWithTheKeys) {
  const std::string items = "Canvas_Game/InterfaceMenu/Items/", shop = "Canvas_Game/ShopWindow/Card/",
                    map = "Canvas_Game/TeleportationMap/";
  Player player;
  auto c = newsAndGiftByKeys();
  c += {key("Return"), advance(0.5), key("Return"), waitScene("Game"), expectPath("Canvas_Game", {{"focused", nullptr}}),
        key("Tab"), expectFocus("Canvas_Game/InterfaceMenu/ButtonPause")};
  c += withShift({key("Tab")});
  c += {expectFocus("Canvas_Game/Rule/AutoStep"), key("Tab")};  // round to the first again
  for (int i = 0; i < 6; ++i) c.push_back(key("Tab"));  // the whistle, the four items, the shop
  c += {expectFocus(items + "ButtonShop"), key("Space"), expectPath("Canvas_Game/ShopWindow", {{"active", false}}),
        key("Return"), expectFocus(shop + "IncreaseSpeed/ButtonBuy"),
        key("Down"), key("Down"), expectFocus(shop + "Teleportation/ButtonBuy"), key("Return"),
        expectPath("Canvas_Game/ShopWindow", {{"active", false}}), expectPath("Canvas_Game", {{"focused", nullptr}}),
        expectPref("Shop : Goods", 50 - 30)};
  for (int i = 0; i < 5; ++i) c.push_back(key("Tab"));  // the pause, the whistle, the first two items, the teleport
  c += {expectFocus(items + "ButtonTeleportation"), key("Return"), expectFocus(map + "Card/Map/Point0"),
        key("Tab"), expectFocus(map + "Card/Map/Point1"), key("Return"),
        expectPath("Canvas_Game/TeleportationMap", {{"active", false}})};
  player.launch(c);
}

}  // namespace
