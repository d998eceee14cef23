// The desktop options page over the menu's settings: each control stores its own key and reaches the
// display mode or the audio system at once, a restart shows it again, the page comes back closed, and
// bad stored values or window places fall back to the defaults.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/gfx/display.h"
#include "game/shell/PlayerOptions.h"
#include "tests/game/screens_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::ScreensWorld;

// Each path ends in a slash so that widget names can be appended directly. They build on one
// another and are initialised from top to bottom, so their order matters.
const std::string kSettings = "Canvas_Menu/PanelSettings/";
const std::string kPage = kSettings + "PanelOptions/";
const std::string kKeys = kPage + "PanelKeys/";
// Cyan is the caption colour of the chosen frame cap, and white that of the others.
constexpr hp::ui::Color kCyan{0, 1, 1, 1};
constexpr hp::ui::Color kWhite{1, 1, 1, 1};

// Remembers the volume of every voice started, as a sound device would get it.
class RecordingBackend final : public hp::AudioBackend {
 public:
  // Only a reference is kept: the audio system takes ownership of the backend, while the test goes
  // on reading the vector.
  explicit RecordingBackend(std::vector<float>& volumes) : volumes_(volumes) {}
  const char* name() const override { return "recording"; }
  VoiceId start(const hp::ClipPtr&, float volume, bool) override {
    volumes_.push_back(volume);
    // The size after the push serves as the voice id, so ids start at 1. They repeat once a test
    // clears the vector, which does no harm because the calls that take an id ignore it.
    return volumes_.size();
  }
  void stop(VoiceId) override {}
  void setVolume(VoiceId, float) override {}
  void setPaused(bool) override {}

 private:
  std::vector<float>& volumes_;
};

// Leaves the options page open. The wait of one second outlasts the 0.7 second delay before the
// settings panel appears; the options page inside it needs no wait.
void openOptions(ScreensWorld& w) {
  w.giftAlreadyGiven();
  w.load("Menu");
  w.click("Canvas_Menu/Main/Buttons/ButtonSettings");
  w.wait(1);
  w.click(kSettings + "ButtonOptions");
}

hp::DisplayMode mode(ScreensWorld& w) { return w.e->system<hp::Display>().mode(); }

// One control of the page. The value is looked for in three places, the store, the running system
// and the page, because each of them can be missed separately.
struct OptionCase {
  const char* name;
  std::function<void(ScreensWorld&)> change;
  const char* key;
  int stored;
  std::function<bool(ScreensWorld&)> applied;  // the display mode or the audio system has it
  std::function<bool(ScreensWorld&)> shown;    // the page shows it
};

// Each row moves its option away from the default (windowed, vsync on, cap 60, both volumes 100),
// so no check can pass on an option that was never changed. The keys are spelled out instead of
// taken from PlayerOptions, so renaming one there, which would lose what players have saved, fails
// here.
const OptionCase kOptions[] = {
    {"fullscreen", [](ScreensWorld& w) { w.toggle(kPage + "ToggleFullscreen", true); }, "Options - Fullscreen", 1,
     [](ScreensWorld& w) { return mode(w).fullscreen; },
     [](ScreensWorld& w) { return *w.widget(kPage + "ToggleFullscreen").isOn; }},
    {"vsync", [](ScreensWorld& w) { w.toggle(kPage + "ToggleVsync", false); }, "Options - VSync", 0,
     [](ScreensWorld& w) { return !mode(w).vsync; },
     [](ScreensWorld& w) { return !*w.widget(kPage + "ToggleVsync").isOn; }},
    {"frame cap", [](ScreensWorld& w) { w.click(kPage + "ButtonCap120"); }, "Options - Frame Cap", 120,
     [](ScreensWorld& w) { return mode(w).frameCap == 120; },
     [](ScreensWorld& w) {
       // Both captions are checked, since the highlight must also leave the default cap of 60.
       return w.text(kPage + "ButtonCap120/Text").color == kCyan && w.text(kPage + "ButtonCap60/Text").color == kWhite;
     }},
    {"master volume", [](ScreensWorld& w) { w.slide(kPage + "SliderMasterVolume", 40); }, "Options - Master Volume", 40,
     [](ScreensWorld& w) { return w.e->system<hp::AudioSystem>().masterVolume() == 0.4f; },
     [](ScreensWorld& w) { return w.text(kPage + "MasterVolumeValue").text == "40 %"; }},
    {"effects volume", [](ScreensWorld& w) { w.slide(kPage + "SliderEffectsVolume", 70); }, "Options - Effects Volume",
     70, [](ScreensWorld& w) { return w.e->system<hp::AudioSystem>().effectsVolume() == 0.7f; },
     [](ScreensWorld& w) { return *w.widget(kPage + "SliderEffectsVolume").value == 70; }},
};

TEST(MenuOptions, EachOptionIsStoredAppliedAtOnceAndShownAgainAfterARestart) {
  for (const OptionCase& c : kOptions) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    {
      // This world lives in its own block so that it is destroyed, and its store closed, before
      // the second one opens the same file.
      ScreensWorld w(dir / "settings.db");
      openOptions(w);
      c.change(w);
      // A missing key reads as -1, a value that no row stores.
      EXPECT_EQ(w.prefs().getInt(c.key, -1), c.stored);
      EXPECT_TRUE(c.applied(w));
      EXPECT_TRUE(c.shown(w));
      // Only that option's key was written.
      for (const char* other : {PlayerOptions::fullscreenKey, PlayerOptions::vsyncKey, PlayerOptions::frameCapKey,
                                PlayerOptions::masterVolumeKey, PlayerOptions::effectsVolumeKey})
        if (std::string(other) != c.key) {
          // Writing even the default value for an untouched option would fail here, because -1 is
          // returned only while the key is absent.
          EXPECT_EQ(w.prefs().getInt(other, -1), -1) << other;
        }
    }
    ScreensWorld again(dir / "settings.db");
    PlayerOptions::apply(*again.e, PlayerOptions::load(again.prefs()));  // as the game does at launch
    // Checked before the menu is opened, so load and apply alone must restore the option, without
    // help from the page.
    EXPECT_TRUE(c.applied(again));
    openOptions(again);
    EXPECT_TRUE(c.shown(again));
  }
}

TEST(MenuOptions, TheVolumesReachEveryVoiceTheGamePlays) {
  ScreensWorld w;
  std::vector<float> started;
  // The backend is put in before the menu loads, so the menu's sounds go to it and not to a
  // device.
  w.e->system<hp::AudioSystem>().useBackend(std::make_unique<RecordingBackend>(started));
  openOptions(w);
  w.slide(kPage + "SliderMasterVolume", 50);
  w.slide(kPage + "SliderEffectsVolume", 40);
  // Drops the sounds made on the way here, so that the next click is the only entry.
  started.clear();
  w.click(kPage + "ButtonCap30");  // every button of the menu clicks audibly
  ASSERT_EQ(started.size(), 1u);
  // The two volumes multiply: 50 % master and 40 % effects start the voice at 0.5 * 0.4 = 0.2.
  EXPECT_FLOAT_EQ(started[0], 0.5f * 0.4f);
  // Zero is a valid choice of its own and must not be read as "not set", which would bring back
  // the default.
  w.slide(kPage + "SliderMasterVolume", 0);
  EXPECT_EQ(w.e->system<hp::AudioSystem>().masterVolume(), 0.0f);
}

TEST(MenuOptions, TheKeysPageOpensOverTheOptionsAndTheSettingsPanelReopensOnItsOwnPage) {
  ScreensWorld w;
  openOptions(w);
  EXPECT_TRUE(w.shown(kPage));
  w.click(kPage + "ButtonKeys");
  EXPECT_TRUE(w.shown(kKeys));
  EXPECT_EQ(*w.widget(kKeys + "InAGame1").text, "Left, A (stick, d-pad)");
  // The exit button closes every panel, pages and all; the settings then open on their own page.
  w.click("Canvas_Menu/ButtonExit");
  EXPECT_FALSE(w.shown(kSettings));
  w.click("Canvas_Menu/Main/Buttons/ButtonSettings");
  w.wait(1);
  EXPECT_TRUE(w.shown(kSettings));
  // The options page was open when the exit button was pressed. Hiding only the settings panel
  // around it would bring the page back here.
  EXPECT_FALSE(w.shown(kPage));
  // The controls of the settings panel must be usable again as well as visible.
  EXPECT_TRUE(*w.widget(kSettings + "ButtonSoundOn").interactable);
  w.click(kSettings + "ButtonOptions");
  w.click(kPage + "ButtonKeys");
  // Each back button goes up one level only: from the keys to the options, then from the options
  // to the settings.
  w.click(kKeys + "ButtonBack");
  EXPECT_FALSE(w.shown(kKeys));
  EXPECT_TRUE(w.shown(kPage));
  w.click(kPage + "ButtonBack");
  EXPECT_FALSE(w.shown(kPage));
  EXPECT_TRUE(w.shown(kSettings));
}

TEST(PlayerOptionsStore, AStoredValueTheOptionsCannotHoldReadsAsItsDefaultWithOneWarning) {
  struct Case {
    const char* key;
    int stored;
    std::function<bool(const PlayerOptions&)> isDefault;
  };
  // The values are just the kind that a plain integer read lets through: a cap that is not
  // offered, a switch that is neither 0 nor 1, and volumes outside 0 to 100.
  const Case cases[] = {
      {PlayerOptions::frameCapKey, 75, [](const PlayerOptions& o) { return o.display.frameCap == 60; }},
      {PlayerOptions::fullscreenKey, 2, [](const PlayerOptions& o) { return !o.display.fullscreen; }},
      {PlayerOptions::vsyncKey, -1, [](const PlayerOptions& o) { return o.display.vsync; }},
      {PlayerOptions::masterVolumeKey, 150, [](const PlayerOptions& o) { return o.masterVolume == 100; }},
      {PlayerOptions::effectsVolumeKey, -5, [](const PlayerOptions& o) { return o.effectsVolume == 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto prefs = hp::Prefs::inMemory();
    prefs->setInt(c.key, c.stored);
    auto mark = hp::Log::get().mark();
    PlayerOptions o = PlayerOptions::load(*prefs);
    EXPECT_TRUE(c.isDefault(o));
    // Counts the log lines that name this key, so the warning has to say which setting was ignored
    // and must not be repeated.
    EXPECT_EQ(hp::Log::get().count(c.key, mark), 1u);
    EXPECT_EQ(prefs->getInt(c.key), c.stored);  // left as it was until the player changes it
  }
}

TEST(PlayerOptionsStore, ASavedWindowPlaceIsKeptOnlyWhenItFitsADisplay) {
  // The second display continues to the right of the first, covering x from 1920 to 3200, and is
  // 56 points shorter.
  const std::vector<hp::DesktopArea> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    hp::DesktopArea saved;
    bool kept;
  };
  // The limit is 64 points. The third window starts at 1856, 1016 and so shows 64 by 64 points on
  // the first display; on the second it shows 736 by only 8. The fourth ends at x = -737 + 800 =
  // 63, one point short. In the sixth, INT_MAX + 1280 does not fit an int, so the edges cannot be
  // added up in plain int.
  const Case cases[] = {
      {"on the first display", {100, 80, 1024, 700}, true},
      {"on the second display", {2000, 100, 800, 600}, true},
      {"mostly off, 64 points on", {1920 - 64, 1080 - 64, 800, 600}, true},
      {"only 63 points on", {-(800 - 63), 100, 800, 600}, false},
      {"far off every display", {-50000, -50000, 1280, 720}, false},
      {"at the end of the numbers", {INT_MAX, INT_MAX, 1280, 720}, false},
      {"too small", {100, 100, 319, 600}, false},
      {"too large", {0, 0, 20000, 1000}, false},
      {"negative", {100, 100, -800, 600}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prefs = hp::Prefs::inMemory();
    PlayerOptions::keepPlace(*prefs, c.saved);
    // Saving and reading back are judged together; the test does not care which of the two turns a
    // place down.
    auto place = PlayerOptions::savedPlace(*prefs, displays);
    EXPECT_EQ(place.has_value(), c.kept);
    if (place) {
      EXPECT_EQ(*place, c.saved);
    }
  }
  // Without a saved place the answer is no place at all, not a window of size zero at the origin.
  auto empty = hp::Prefs::inMemory();
  EXPECT_FALSE(PlayerOptions::savedPlace(*empty, displays));
}

}  // namespace
