// The desktop options page through the real binary's automation channel: reached and worked with the
// keys alone, each option in its own store key, and after a restart of the game each one shown again;
// the keys page opens from it and gives the focus back.
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kMenu = "Canvas_Menu/";
const std::string kSettings = kMenu + "PanelSettings/";
const std::string kPage = kSettings + "PanelOptions/";
const char* kChosen = "#00ffffff";

std::vector<json> tab(int n) { return std::vector<json>(std::size_t(n), key("Tab")); }

TEST(FlowOptions, EveryOptionIsWorkedByKeysStoredAndShownAgainAfterARestart) {
  Player player;
  std::vector<json> c = throughTheNewsAndTheGift();
  c += pastTheLoadingStrip();
  // PLAY, the item shop, SETTINGS; the panel's focus opens on its first button.
  c += tab(2);
  c += {key("Return"), advance(1), expectFocus(kSettings + "ButtonSoundOn"), key("Down"), key("Down"), key("Down"),
        expectFocus(kSettings + "ButtonOptions"), key("Return"), expectFocus(kPage + "ButtonBack")};
  // In reading order from BACK: round by the corner's X to the fullscreen toggle, then on.
  c += tab(2);
  c += {expectFocus(kPage + "ToggleFullscreen"), key("Return"), key("Tab"), expectFocus(kPage + "ToggleVsync"),
        key("Space"), key("Tab"), expectFocus(kPage + "ButtonCap30"), key("Return")};
  c += tab(3);
  c += {expectFocus(kPage + "ButtonCapNone"), key("Return"), key("Tab"), expectFocus(kPage + "SliderMasterVolume"),
        key("Left"), key("Tab"), expectFocus(kPage + "SliderEffectsVolume"), key("Left"), key("Left"), key("Tab"),
        expectFocus(kPage + "ButtonKeys"), key("Return"), expectFocus(kPage + "PanelKeys/ButtonBack"), key("Return"),
        expectPath(kPage + "PanelKeys", {{"active", false}}), expectFocus(kPage + "ButtonBack"),
        expectPref("Options - Fullscreen", 1), expectPref("Options - VSync", 0), expectPref("Options - Frame Cap", 0),
        expectPref("Options - Master Volume", 90), expectPref("Options - Effects Volume", 80),
        key("Escape"), advance(1), expectFocus(kMenu + "Main/Buttons/ButtonPlay")};
  player.launch(c);

  std::vector<json> again = toTheMenu();
  again += {click(kMenu + "Main/Buttons/ButtonSettings"), advance(1), click(kSettings + "ButtonOptions"),
            expectPath(kPage + "ToggleFullscreen", {{"isOn", true}}), expectPath(kPage + "ToggleVsync", {{"isOn", false}}),
            expectPath(kPage + "ButtonCapNone", {{"color", kChosen}}),
            expectPath(kPage + "ButtonCap60", {{"color", "#ffffffff"}}),
            expectPath(kPage + "SliderMasterVolume", {{"value", 90}}),
            expectPath(kPage + "MasterVolumeValue", {{"text", "90 %"}}),
            expectPath(kPage + "SliderEffectsVolume", {{"value", 80}}),
            expectPath(kPage + "EffectsVolumeValue", {{"text", "80 %"}})};
  player.launch(again);
}

TEST(FlowOptions, EveryOptionIsChangedByClickAndKeptAcrossARestart) {
  Player player;
  std::vector<json> c = throughTheNewsAndTheGift();
  c += {click(kMenu + "Main/Buttons/ButtonSettings"), advance(1), click(kSettings + "ButtonOptions"),
        toggle(kPage + "ToggleFullscreen", true), toggle(kPage + "ToggleVsync", false), click(kPage + "ButtonCap30"),
        slide(kPage + "SliderMasterVolume", 25), slide(kPage + "SliderEffectsVolume", 0),
        expectPref("Options - Fullscreen", 1), expectPref("Options - VSync", 0), expectPref("Options - Frame Cap", 30),
        expectPref("Options - Master Volume", 25), expectPref("Options - Effects Volume", 0)};
  player.launch(c);
  std::vector<json> again = toTheMenu();
  again += {click(kMenu + "Main/Buttons/ButtonSettings"), advance(1), click(kSettings + "ButtonOptions"),
            expectPath(kPage + "ToggleFullscreen", {{"isOn", true}}), expectPath(kPage + "ToggleVsync", {{"isOn", false}}),
            expectPath(kPage + "ButtonCap30", {{"color", kChosen}}),
            expectPath(kPage + "SliderMasterVolume", {{"value", 25}}),
            expectPath(kPage + "SliderEffectsVolume", {{"value", 0}}),
            expectPath(kPage + "EffectsVolumeValue", {{"text", "0 %"}})};
  player.launch(again);
}

}  // namespace
