/*
 * Moves the player's options between the settings store, the live display and audio systems, and a
 * PlayerOptions value. load() reads the store and checks each value, apply() pushes a value to the
 * systems, and current() reads it back from them. change() compares the new options with the live
 * ones, stores the differences and applies the lot. The window's place goes its own way:
 * keepPlace() writes it and savedPlace() decides whether it can still be used.
 */
#include "game/shell/PlayerOptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace {

constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;
constexpr int kVisible = 64;  // points of the window that must lie on one display

// The stored value, or `def` with one warning when it is stored but not one `valid` takes.
int readInt(const hp::Prefs& prefs, const char* key, int def, const std::function<bool(int)>& valid) {
  // A missing key is the normal case for an untouched option, so it gives the default without a
  // warning.
  if (!prefs.hasKey(key)) return def;
  int v = prefs.getInt(key, def);
  if (valid(v)) return v;
  hp::log::warning(std::string("options: '") + key + "' holds no value it can take; using " + std::to_string(def));
  return def;
}

bool flag(int v) { return v == 0 || v == 1; }
bool percent(int v) { return v >= 0 && v <= 100; }

// How far two spans along one axis overlap (negative when apart); wide, so no stored position overflows.
long long overlap(long long a0, long long aLength, long long b0, long long bLength) {
  return std::min(a0 + aLength, b0 + bLength) - std::max(a0, b0);
}

}  // namespace

PlayerOptions PlayerOptions::load(const hp::Prefs& prefs) {
  PlayerOptions o;
  o.display.fullscreen = readInt(prefs, fullscreenKey, 0, flag) == 1;
  o.display.vsync = readInt(prefs, vsyncKey, 1, flag) == 1;
  // The cap must be one of the offered values: a stored 45 is refused and the default stays, while
  // 0 is accepted as no cap.
  o.display.frameCap = readInt(prefs, frameCapKey, o.display.frameCap,
                               [](int v) { return std::find(kFrameCaps.begin(), kFrameCaps.end(), v) != kFrameCaps.end(); });
  o.masterVolume = readInt(prefs, masterVolumeKey, o.masterVolume, percent);
  o.effectsVolume = readInt(prefs, effectsVolumeKey, o.effectsVolume, percent);
  return o;
}

void PlayerOptions::apply(hp::Engine& engine, const PlayerOptions& o) {
  engine.system<hp::Display>().setMode(o.display);
  // The store holds whole percents and the audio system takes fractions, so 70 becomes 0.7;
  // current() does the reverse.
  engine.system<hp::AudioSystem>().setVolumes(float(o.masterVolume) / 100, float(o.effectsVolume) / 100);
}

PlayerOptions PlayerOptions::current(hp::Engine& engine) {
  PlayerOptions o;
  o.display = engine.system<hp::Display>().mode();
  auto& audio = engine.system<hp::AudioSystem>();
  // Rounded, not cut off: a volume that comes back as 56.999 still reads as 57, so change() does
  // not take it for an edit.
  o.masterVolume = int(std::lround(audio.masterVolume() * 100));
  o.effectsVolume = int(std::lround(audio.effectsVolume() * 100));
  return o;
}

// Only what changed is written: an option the player never touched keeps no key.
void PlayerOptions::change(hp::Engine& engine, const PlayerOptions& o) {
  // Read before apply(), after which the live settings would already match and no difference would
  // be written. The comparison is with the live settings, not with the stored values.
  const PlayerOptions was = current(engine);
  hp::Prefs& prefs = engine.prefs();
  auto write = [&](const char* key, int now, int before) {
    if (now != before) prefs.setInt(key, now);
  };
  write(fullscreenKey, o.display.fullscreen, was.display.fullscreen);
  write(vsyncKey, o.display.vsync, was.display.vsync);
  write(frameCapKey, o.display.frameCap, was.display.frameCap);
  write(masterVolumeKey, o.masterVolume, was.masterVolume);
  write(effectsVolumeKey, o.effectsVolume, was.effectsVolume);
  apply(engine, o);
}

std::optional<hp::DesktopArea> PlayerOptions::savedPlace(const hp::Prefs& prefs,
                                                              const std::vector<hp::DesktopArea>& displays) {
  // The place counts only as a whole: if one of the four keys is missing, the result is empty and
  // nothing is logged.
  for (const char* key : {windowXKey, windowYKey, windowWidthKey, windowHeightKey})
    if (!prefs.hasKey(key)) return std::nullopt;
  hp::DesktopArea p{prefs.getInt(windowXKey), prefs.getInt(windowYKey), prefs.getInt(windowWidthKey),
          prefs.getInt(windowHeightKey)};
  std::string where = std::to_string(p.width) + "x" + std::to_string(p.height) + " at " + std::to_string(p.x) + "," +
                      std::to_string(p.y);
  // Checked before the displays, so a zero, negative or huge size is reported as a bad size and
  // not as a window out of view.
  if (p.width < kMinWidth || p.height < kMinHeight || p.width > kMaxSide || p.height > kMaxSide) {
    hp::log::warning("window: the saved size " + where + " cannot be right; the default instead");
    return std::nullopt;
  }
  auto onDisplay = [&](const hp::DesktopArea& d) {
    // Both axes must pass on the same display. A window 800 wide at x = 1900 shares 20 points with
    // a display spanning 0 to 1920, which is under 64, so that display does not count.
    return overlap(p.x, p.width, d.x, d.width) >= kVisible && overlap(p.y, p.height, d.y, d.height) >= kVisible;
  };
  // With an empty display list none_of is true, so a saved place is refused then too.
  if (std::none_of(displays.begin(), displays.end(), onDisplay)) {
    hp::log::warning("window: the saved place " + where + " is off every display; the default instead");
    return std::nullopt;
  }
  return p;
}

// Stores the numbers unchecked; savedPlace() judges them when they are read, against the displays
// present then.
void PlayerOptions::keepPlace(hp::Prefs& prefs, const hp::DesktopArea& p) {
  prefs.setInt(windowXKey, p.x);
  prefs.setInt(windowYKey, p.y);
  prefs.setInt(windowWidthKey, p.width);
  prefs.setInt(windowHeightKey, p.height);
}
