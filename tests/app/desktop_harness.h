#pragma once
// Runs the real binary with a window the machine can show: under Xvfb when it is installed, else on
// SDL's offscreen driver (EGL, no X server). Reads back the PNG screenshots it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace hp::test {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top-down

  float luminance(int x, int y) const;  // 0..255
  // Mean luminance of a rectangle of pixels, clipped to the picture.
  float meanLuminance(int x0, int y0, int x1, int y1) const;
  // Pixels of the rectangle whose luminance lies in [lo, hi].
  int countLuminance(int x0, int y0, int x1, int y1, float lo, float hi) const;
  // Distinct colours, quantised to 5 bits a channel.
  int distinctColours() const;
};

std::optional<Picture> loadPicture(const std::filesystem::path& file);

struct WindowedRun {
  ProcessResult result;
  std::string skipReason;  // set when this machine (or build) cannot open a window at all
};

// hallpass with `args` in a window; the data directory, a loopback date source and a silent sound
// driver are added. Skips only where SDL alone cannot get a GL window: a window the game itself fails
// to open is a failed run, and so is one still running after `timeout`.
WindowedRun runWindowed(const std::filesystem::path& dataDir, std::vector<std::string> args,
                        std::chrono::milliseconds timeout = std::chrono::minutes(1));

// The canvas scale of the game's UI (reference 1920 x 1080, matching width and height equally).
float canvasScale(int width, int height);

}  // namespace hp::test

// Skips the test when no window can be opened here; otherwise the run must have succeeded.
#define HP_ASSERT_WINDOWED(run)                                   \
  do {                                                            \
    if (!(run).skipReason.empty()) GTEST_SKIP() << (run).skipReason; \
    ASSERT_EQ((run).result.exitCode, 0) << (run).result.err;      \
  } while (0)
