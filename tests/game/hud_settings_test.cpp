// The settings the game screen shows and writes: the pause menu's sound buttons and sensitivity
// slider, night mode and the steering panel at start, and what start-up leaves in the store.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "tests/game/hud_world.h"

namespace {

using namespace hp::test;

const std::string kCard = "Canvas_Game/PauseMenu/Card/";
constexpr hp::ui::Color kCyan{0, 1, 1, 1};
constexpr hp::ui::Color kWhite{1, 1, 1, 1};

TEST(HudSound, TheSoundButtonsWriteTheSettingPauseTheListenerAndShowWhichIsChosen) {
  struct Case {
    const char* button;
    int stored;  // "Game Settings - Sound": 1 off, 0 on
    bool chosenOn;
  };
  HudWorld w;
  w.click("Canvas_Game/InterfaceMenu/ButtonPause");
  for (Case c : {Case{"ButtonSoundOff", 1, false}, Case{"ButtonSoundOn", 0, true}, Case{"ButtonSoundOff", 1, false}}) {
    SCOPED_TRACE(c.button);
    w.click(kCard + c.button);
    EXPECT_EQ(w.e->prefs().getInt(MultiSceneManager::soundKey, -1), c.stored);
    EXPECT_EQ(w.e->system<hp::AudioSystem>().listenerPaused(), !c.chosenOn);
    EXPECT_EQ(w.colorOf(kCard + "ButtonSoundOn/Text"), c.chosenOn ? kCyan : kWhite);
    EXPECT_EQ(w.colorOf(kCard + "ButtonSoundOff/Text"), c.chosenOn ? kWhite : kCyan);
    auto* on = w.e->find(kCard + "ButtonSoundOn")->getComponent<hp::ui::Image>();
    EXPECT_EQ(on->sprite, c.chosenOn ? "button_on" : "button_off");
  }
  EXPECT_EQ(w.timeScale(), 0);  // the sound is set in the pause; the pause stays
}

TEST(HudSensitivity, TheSliderWritesTheSettingAndTheTeacherTurnsAtIt) {
  HudWorld w;
  w.click("Canvas_Game/InterfaceMenu/ButtonPause");
  for (float value : {150.0f, 20.0f, 200.0f}) {
    SCOPED_TRACE(value);
    w.slide(kCard + "SliderSensitivity", value);
    float stored = w.e->prefs().getFloat(Canvas_Game::sensitivityKey, -1);
    EXPECT_NEAR(stored, value, 1.0f);
    EXPECT_EQ(teacher().rotateSpeed, stored);
  }
}

// What the store holds is shown as it is, and start-up writes none of it back.
TEST(HudStartUp, ShowsTheStoredSettingsWithoutWritingThem) {
  struct Case {
    const char* name;
    int night;            // "Game Settings - Night Mode"; -1 absent
    float sensitivity;    // -1 absent
    int sound;            // "Game Settings - Sound"; -1 absent
    bool vignette;
    float slider;
    bool soundOn;
  };
  const Case cases[] = {
      {"an empty store", -1, -1, -1, false, Canvas_Game::kSensitivityDefault, true},
      {"night mode, sound off", 1, 120, 1, true, 120, false},
      {"a sensitivity past the slider's end", 0, 500, 0, false, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;  // its game is loaded again over a store that holds only the case's keys
    auto& p = w.e->prefs();
    p.deleteAll();
    if (c.night >= 0) p.setInt(MultiSceneManager::isNightModeKey, c.night);
    if (c.sensitivity >= 0) p.setFloat(Canvas_Game::sensitivityKey, c.sensitivity);
    if (c.sound >= 0) p.setInt(MultiSceneManager::soundKey, c.sound);
    w.e->scenes().loadScene("Game");
    run(*w.e, 2);
    EXPECT_EQ(hud().nightVignette->enabled(), c.vignette);
    EXPECT_FLOAT_EQ(hud().sensitivitySlider->value(), c.slider);
    EXPECT_EQ(p.hasKey(Canvas_Game::sensitivityKey), c.sensitivity >= 0);
    if (c.sensitivity >= 0) {
      EXPECT_EQ(p.getFloat(Canvas_Game::sensitivityKey, 0), c.sensitivity);
    }
    EXPECT_EQ(w.colorOf(kCard + "ButtonSoundOn/Text"), c.soundOn ? kCyan : kWhite);
    EXPECT_TRUE(hud().controllTouch->activeSelf());  // "Control - Touch" absent reads as drag steering
    EXPECT_FALSE(hud().controllSlider->activeSelf());
  }
}

TEST(HudStartUp, SliderSteeringShowsTheSliderPanel) {
  HudSetup s;
  s.settings.controlTouch = 0;
  HudWorld w(s);
  EXPECT_TRUE(hud().controllSlider->activeSelf());
  EXPECT_FALSE(hud().controllTouch->activeSelf());
}

}  // namespace
