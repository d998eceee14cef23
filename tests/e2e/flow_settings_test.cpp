// Every setting of the menu changed through the real binary's automation channel, as a player
// would: each writes its key, and after a restart each is kept and shown again on its panel.
#include <functional>

#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kMenu = "Canvas_Menu/";
const char* kChosen = "#00ffffff";  // the caption colour of the chosen difficulty and speed mode

// A panel of the menu and the button on the menu that opens it.
struct Panel {
  std::string button, path;
};
const Panel kSettings{"Main/Buttons/ButtonSettings", "PanelSettings/"};
const Panel kControls{"Main/Buttons/ButtonControls", "PanelControl/"};
const Panel kBeforeStart{"Main/Buttons/ButtonPlay", "PanelSettingsBeforeStart/Card/"};

// Each setting is changed away from its first-launch value.
struct Setting {
  const char* name;
  const Panel* panel;
  json change;  // the player's command, its path under the panel
  const char* key;
  json stored;            // as expect takes it: {"int": 1}
  std::string shownPath;  // under the panel
  json shown;             // what the widget there shows for the new value
};

const Setting kSettingsTable[] = {
    {"sound", &kSettings, click("ButtonSoundOff"), "Game Settings - Sound", {{"int", 1}}, "ButtonSoundOff",
     {{"color", "#000000ff"}}},
    {"night mode", &kSettings, toggle("ToggleNightMode", true), "Game Settings - Night Mode", {{"int", 1}},
     "ToggleNightMode", {{"isOn", true}}},
    {"gifts", &kSettings, toggle("ToggleGifts", false), "Game Settings - Is Gifts", {{"int", 0}}, "ToggleGifts",
     {{"isOn", false}}},
    {"control mode", &kControls, toggle("ToggleSlider", true), "Control - Touch", {{"int", 0}}, "ToggleTouch",
     {{"isOn", false}}},
    {"sensitivity", &kControls, slide("SliderSensitivity", 30), "Sensitivity", {{"float", 30}}, "SliderSensitivity",
     {{"value", 30}}},
    {"difficulty", &kBeforeStart, click("ButtonHard"), "Game Settings - Difficulty", {{"int", 2}}, "ButtonHard",
     {{"color", kChosen}}},
    {"speed mode", &kBeforeStart, click("ButtonSpeed2"), "Game Settings - SpeedMode", {{"int", 2}}, "ButtonSpeed2",
     {{"color", kChosen}}},
};

// Opens each panel once, runs `onPanel` for each of its settings there, and backs out.
std::vector<json> onEachPanel(const std::function<std::vector<json>(const Setting&)>& onPanel) {
  std::vector<json> c;
  const Panel* open = nullptr;
  for (const Setting& s : kSettingsTable) {
    if (s.panel != open) {
      if (open) c.push_back(click(kMenu + "ButtonExit"));
      open = s.panel;
      c += {click(kMenu + open->button), advance(1)};  // the panel comes a moment after its backdrop
    }
    c += onPanel(s);
  }
  c.push_back(click(kMenu + "ButtonExit"));
  return c;
}

json under(const Setting& s, json command) {
  command["path"] = kMenu + s.panel->path + command["path"].get<std::string>();
  command["id"] = s.name;
  return command;
}

TEST(FlowSettings, EverySettingIsStoredKeptAcrossARestartAndShownAgain) {
  Player player;
  std::vector<json> first = throughTheNewsAndTheGift();
  first += onEachPanel(
      [](const Setting& s) { return std::vector<json>{under(s, s.change), expectPref(s.key, s.stored)}; });
  player.launch(first);
  std::vector<json> again = toTheMenu();
  for (const Setting& s : kSettingsTable) again.push_back(expectPref(s.key, s.stored));
  again += onEachPanel([](const Setting& s) { return std::vector<json>{under(s, expectPath(s.shownPath, s.shown))}; });
  player.launch(again);
}

}  // namespace
