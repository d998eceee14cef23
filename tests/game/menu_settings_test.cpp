// The menu's settings: what a first launch shows, and every control writing its key and showing it
// again after a restart of the game (real store file, two engines one after the other).
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio_system.h"
#include "engine/gfx/vignette.h"
#include "game/menu/Canvas_Menu.h"
#include "tests/game/screens_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::ScreensWorld;

// There are two ways to mark a choice: difficulty and speed turn the chosen caption cyan, while
// the sound buttons turn it black. Captions that are not chosen are white in both.
constexpr hp::ui::Color kCyan{0, 1, 1, 1};
constexpr hp::ui::Color kWhite{1, 1, 1, 1};
constexpr hp::ui::Color kBlack{0, 0, 0, 1};

const std::string kMain = "Canvas_Menu/Main/Buttons/";
const std::string kSettings = "Canvas_Menu/PanelSettings/";
const std::string kControl = "Canvas_Menu/PanelControl/";
const std::string kBeforeStart = "Canvas_Menu/PanelSettingsBeforeStart/Card/";

// Night mode is visible as the vignette on the camera. The lookup is not checked for null, so the
// menu scene must be loaded first.
bool vignetteOn(ScreensWorld& w) { return w.e->find("Main Camera")->getComponent<hp::Vignette>()->enabled(); }

hp::ui::Color caption(ScreensWorld& w, const std::string& button) { return w.text(button + "/Text").color; }

// Checks every button of the group, so a highlight left behind on the old choice fails too. An
// index beyond the list means that none of them is highlighted.
void expectHighlighted(ScreensWorld& w, const std::vector<std::string>& buttons, std::size_t selected) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(caption(w, buttons[i]), i == selected ? kCyan : kWhite) << buttons[i];
}
// The position in the list is the stored difficulty: 0 easy, 1 normal, 2 hard. For the speeds
// below it is the stored value minus one, so speed 2 is index 1.
const std::vector<std::string> kDifficulties = {kBeforeStart + "ButtonEasy", kBeforeStart + "ButtonNormal",
                                                kBeforeStart + "ButtonHard"};
const std::vector<std::string> kSpeeds = {kBeforeStart + "ButtonSpeed1", kBeforeStart + "ButtonSpeed2"};

// Nothing but the gift has been set in the store, so every value seen here is a default of the
// game.
TEST(MenuSettings, FirstLaunchShowsTheDefaults) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  w.load("Menu");
  expectHighlighted(w, kDifficulties, 1);
  expectHighlighted(w, kSpeeds, 0);
  EXPECT_EQ(caption(w, kSettings + "ButtonSoundOn"), kBlack);
  EXPECT_EQ(caption(w, kSettings + "ButtonSoundOff"), kWhite);
  EXPECT_FALSE(w.e->system<hp::AudioSystem>().listenerPaused());
  EXPECT_TRUE(*w.widget(kSettings + "ToggleGifts").isOn);
  EXPECT_FALSE(*w.widget(kSettings + "ToggleNightMode").isOn);
  EXPECT_FALSE(vignetteOn(w));
  EXPECT_EQ(*w.widget(kControl + "SliderSensitivity").value, 70);
  EXPECT_TRUE(*w.widget(kControl + "ToggleTouch").isOn);
  EXPECT_FALSE(*w.widget(kControl + "ToggleSlider").isOn);
  EXPECT_TRUE(w.e->find(kControl + "ControlDemo_Touch")->activeSelf());
  EXPECT_FALSE(w.e->find(kControl + "ControlDemo_Slider")->activeSelf());
  // Showing the store wrote nothing new into it but the sound state (applied and stored at start).
  EXPECT_FALSE(w.prefs().hasKey("Sensitivity"));
  EXPECT_FALSE(w.prefs().hasKey("Control - Touch"));
}

// One control of the menu. The checks hold their own expectations instead of returning a bool, so
// a failure names the exact widget or value.
struct SettingCase {
  const char* name;
  const char* open;  // the main-menu button of the control's panel
  std::function<void(ScreensWorld&)> change;
  std::function<void(ScreensWorld&)> stored;  // the store holds the choice
  std::function<void(ScreensWorld&)> shown;   // the menu shows it
};

// The stored numbers do not all mean "on" when they are 1: the sound key holds 1 for silence,
// while gifts hold 0 once switched off. Both steering toggles share the single key "Control -
// Touch", which is 0 for the slider. Every row picks something other than the default.
const SettingCase kSettingCases[] = {
    {"sound off", "ButtonSettings", [](ScreensWorld& w) { w.click(kSettings + "ButtonSoundOff"); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - Sound", -1), 1); },
     [](ScreensWorld& w) {
       EXPECT_EQ(caption(w, kSettings + "ButtonSoundOn"), kWhite);
       EXPECT_EQ(caption(w, kSettings + "ButtonSoundOff"), kBlack);
       // The choice must reach the audio system as well as the captions, and after a restart it
       // must do so without a click.
       EXPECT_TRUE(w.e->system<hp::AudioSystem>().listenerPaused());
     }},
    {"night mode on", "ButtonSettings", [](ScreensWorld& w) { w.toggle(kSettings + "ToggleNightMode", true); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - Night Mode", -1), 1); },
     [](ScreensWorld& w) {
       EXPECT_TRUE(*w.widget(kSettings + "ToggleNightMode").isOn);
       EXPECT_TRUE(vignetteOn(w));
     }},
    {"gifts off", "ButtonSettings", [](ScreensWorld& w) { w.toggle(kSettings + "ToggleGifts", false); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - Is Gifts", -1), 0); },
     [](ScreensWorld& w) { EXPECT_FALSE(*w.widget(kSettings + "ToggleGifts").isOn); }},
    {"slider steering", "ButtonControls", [](ScreensWorld& w) { w.toggle(kControl + "ToggleSlider", true); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Control - Touch", -1), 0); },
     [](ScreensWorld& w) {
       // The toggles exclude each other, and the demo shown follows them, so all four objects are
       // checked for one click.
       EXPECT_TRUE(*w.widget(kControl + "ToggleSlider").isOn);
       EXPECT_FALSE(*w.widget(kControl + "ToggleTouch").isOn);
       EXPECT_TRUE(w.e->find(kControl + "ControlDemo_Slider")->activeSelf());
       EXPECT_FALSE(w.e->find(kControl + "ControlDemo_Touch")->activeSelf());
     }},
    {"sensitivity", "ButtonControls", [](ScreensWorld& w) { w.slide(kControl + "SliderSensitivity", 150); },
     [](ScreensWorld& w) { EXPECT_NEAR(w.prefs().getFloat("Sensitivity", -1), 150, 1); },
     [](ScreensWorld& w) {
       // A drag lands only within 1 of the 150 asked for. The slider is therefore compared with
       // the stored value, which it must match exactly.
       EXPECT_EQ(*w.widget(kControl + "SliderSensitivity").value, w.prefs().getFloat("Sensitivity", -1));
     }},
    {"hard", "ButtonPlay", [](ScreensWorld& w) { w.click(kBeforeStart + "ButtonHard"); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - Difficulty", -1), 2); },
     [](ScreensWorld& w) { expectHighlighted(w, kDifficulties, 2); }},
    {"easy", "ButtonPlay", [](ScreensWorld& w) { w.click(kBeforeStart + "ButtonEasy"); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - Difficulty", -1), 0); },
     [](ScreensWorld& w) { expectHighlighted(w, kDifficulties, 0); }},
    {"double speed", "ButtonPlay", [](ScreensWorld& w) { w.click(kBeforeStart + "ButtonSpeed2"); },
     [](ScreensWorld& w) { EXPECT_EQ(w.prefs().getInt("Game Settings - SpeedMode", -1), 2); },
     [](ScreensWorld& w) { expectHighlighted(w, kSpeeds, 1); }},
};

TEST(MenuSettings, EachControlWritesItsKeyAndShowsItAfterARestart) {
  for (const SettingCase& c : kSettingCases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    {
      // The block ends the first engine before the second opens the same file, as in a real
      // restart.
      ScreensWorld w(dir / "settings.db");
      w.giftAlreadyGiven();
      w.load("Menu");
      w.click(kMain + c.open);
      // The settings and control panels appear 0.7 seconds after their button is clicked, and
      // their controls can be used only then.
      w.wait(1);
      c.change(w);
      // Checked in the same run first: the menu must follow the change at once and not only when
      // it is next loaded.
      c.shown(w);
      c.stored(w);
    }
    ScreensWorld again(dir / "settings.db");
    // The store file is all that the second engine shares with the first, so whatever it shows
    // must have been saved there.
    again.load("Menu");
    c.stored(again);
    // No panel is opened this time. The widgets, the camera and the audio system must be set up
    // when the menu loads, not when a panel is first shown.
    c.shown(again);
  }
}

TEST(MenuSettings, TheSelectedControlToggleCannotBeClickedOff) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  w.load("Menu");
  w.click(kMain + "ButtonControls");
  w.wait(1);
  // Touch is selected by default, so this clicks the toggle that is already on. One of the two
  // must stay chosen, as steering with neither has no stored value.
  w.click(kControl + "ToggleTouch");
  EXPECT_TRUE(*w.widget(kControl + "ToggleTouch").isOn);
  EXPECT_FALSE(*w.widget(kControl + "ToggleSlider").isOn);
  EXPECT_FALSE(w.prefs().hasKey("Control - Touch"));  // nothing changed, nothing written
}

TEST(MenuSettings, SpeedModeOutsideOneAndTwoLeavesBothLabelsWhiteAndIsStored) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  w.load("Menu");
  auto* menu = w.e->find("Canvas_Menu")->getComponent<Canvas_Menu>();
  // Called directly, because the menu's buttons offer only speeds 1 and 2.
  menu->UA_SpeedMode(3);
  // Index 99 lies beyond the two entries, so both captions are expected to be white.
  expectHighlighted(w, kSpeeds, 99);
  EXPECT_EQ(w.prefs().getInt("Game Settings - SpeedMode", -1), 3);
}

TEST(MenuSettings, ASensitivityBeyondTheSlidersRangeIsNotOverwrittenByShowingIt) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  // Set before the menu loads, so that the slider is filled from a value it cannot display.
  w.prefs().setFloat("Sensitivity", 500);  // the game's pause menu may allow more
  w.load("Menu");
  // A slider limits its value to its range. If showing 500 were taken for a change by the player,
  // the limited value would be written back and the higher setting lost just by visiting the menu.
  EXPECT_EQ(w.prefs().getFloat("Sensitivity", -1), 500);
}

}  // namespace
