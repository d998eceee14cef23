#pragma once
// The options a desktop player expects beyond the menu's own settings: the window (fullscreen, vsync,
// a frame cap, its place on the desktop, kept across launches) and two volumes. Each lives in a store
// key of its own. A stored value the options cannot hold reads as its default, with one warning.
#include <array>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/display.h"

class PlayerOptions {
 public:
  static constexpr const char* fullscreenKey = "Options - Fullscreen";
  static constexpr const char* vsyncKey = "Options - VSync";
  static constexpr const char* frameCapKey = "Options - Frame Cap";
  static constexpr const char* masterVolumeKey = "Options - Master Volume";
  static constexpr const char* effectsVolumeKey = "Options - Effects Volume";
  static constexpr const char* windowXKey = "Window - X";
  static constexpr const char* windowYKey = "Window - Y";
  static constexpr const char* windowWidthKey = "Window - Width";
  static constexpr const char* windowHeightKey = "Window - Height";
  // The frame caps offered, 0 for none.
  static constexpr std::array<int, 4> kFrameCaps{30, 60, 120, 0};

  hp::DisplayMode display;
  int masterVolume = 100, effectsVolume = 100;  // percent
  bool operator==(const PlayerOptions&) const = default;

  static PlayerOptions load(const hp::Prefs& prefs);
  // Hands the options to the window (through the display mode) and to the audio system.
  static void apply(hp::Engine& engine, const PlayerOptions& options);
  // Stores what differs from the store, then applies it.
  static void change(hp::Engine& engine, const PlayerOptions& options);
  // The options as they stand: the display mode's and the audio system's.
  static PlayerOptions current(hp::Engine& engine);

  // The window's place of the last launch when there is one and it can be shown: a size from 320 x 240
  // to 16384 x 16384 with at least 64 x 64 points of it on one of `displays`. Otherwise nothing (one
  // line says why when a place was kept), and the window takes its default.
  static std::optional<hp::DesktopArea> savedPlace(const hp::Prefs& prefs, const std::vector<hp::DesktopArea>& displays);
  // Written as the window moves or is resized.
  static void keepPlace(hp::Prefs& prefs, const hp::DesktopArea& place);
};
