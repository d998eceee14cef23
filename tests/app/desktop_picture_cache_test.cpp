// The window's pictures through the cache folder of the data directory: a start that reads them
// shows what a start that painted them showed, and an entry damaged on disk is painted afresh and
// written over, never shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopPictureCache, ReadPicturesShowAsPaintedOnesAndADamagedOneIsPaintedAgain) {
  hp::test::TempDir dir;
  // A first launch each time (its data directory is new): the news page and its picture.
  auto firstLaunch = [&](const std::string& name, hp::test::WindowedRun& run) {
    run = hp::test::runWindowed(dir / name, {"--frames", "20", "--screenshot", (dir / (name + ".png")).string()});
    return hp::test::loadPicture(dir / (name + ".png"));
  };
  hp::test::WindowedRun painted;
  auto paintedShot = firstLaunch("painted", painted);
  HP_ASSERT_WINDOWED(painted);
  ASSERT_TRUE(paintedShot);
  const fs::path pictures = dir / "painted" / "cache" / "pictures";
  const std::string whole = bytesOf(pictures / "news_ruler.pic");
  ASSERT_GT(whole.size(), 512u * 384 * 4);

  for (bool damage : {false, true}) {
    SCOPED_TRACE(damage ? "a damaged entry" : "whole entries");
    const std::string name = damage ? "damaged" : "read";
    fs::create_directories(dir / name / "cache");
    fs::copy(pictures, dir / name / "cache" / "pictures");
    const fs::path entry = dir / name / "cache" / "pictures" / "news_ruler.pic";
    if (damage) {
      std::string spoilt = whole;
      for (std::size_t i = spoilt.size() / 2; i < spoilt.size() / 2 + 4096; ++i) spoilt[i] = char(0xff - spoilt[i]);
      std::ofstream(entry, std::ios::binary | std::ios::trunc) << spoilt;
    }
    hp::test::WindowedRun run;
    auto shot = firstLaunch(name, run);
    HP_ASSERT_WINDOWED(run);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->rgb == paintedShot->rgb) << "the same screen, pixel for pixel";
    const bool warned = run.result.err.find("pictures: cached " + entry.string() + " is damaged; painted afresh") != std::string::npos;
    EXPECT_EQ(warned, damage) << run.result.err;
    EXPECT_TRUE(bytesOf(entry) == whole) << "written over whole";
  }
}

}  // namespace
