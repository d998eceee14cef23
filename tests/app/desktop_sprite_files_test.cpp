// Sprite files put beside the game's data are taken only when they are sound: a FIFO (which would
// hold the window up for ever), a file over the cap, a picture too large to unpack and bytes that
// are no picture are each refused with one warning, and the game goes on drawing its own picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A PNG signature and header claiming a picture of w x h, with nothing after it.
std::string pngHeader(unsigned w, unsigned h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (unsigned v : {w, h})
    for (int shift : {24, 16, 8, 0}) s.push_back(char((v >> shift) & 0xff));
  s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // 8-bit RGBA; the CRC is not checked
  return s;
}

TEST(DesktopSpriteFiles, AnUnsoundFileIsRefusedWithAWarningAndThePictureIsDrawnAnyway) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
      {"a file over the cap",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << pngHeader(64, 64);
         fs::resize_file(f, std::uintmax_t(64) << 20);  // sparse: nothing is written
       },
       "is larger than 16 MiB"},
      {"a picture too large to unpack", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << pngHeader(5000, 5000); },
       "is larger than 4096 pixels a side"},
      {"bytes that are no picture", [](const fs::path& f) { std::ofstream(f) << "not a picture"; }, "is not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    const fs::path data = dir / "game-data";
    fs::copy(HP_SOURCE_DIR "/data", data, fs::copy_options::recursive);
    fs::create_directory(data / "sprites");
    const fs::path sprite = data / "sprites" / "news_ruler.png";  // the first launch's first news picture
    c.make(sprite);
    auto shot = dir / "shot.png";
    auto run = hp::test::runWindowed(dir / "data", {"--data-root", data.string(), "--date-url", "http://127.0.0.1:9/",
                                                    "--frames", "20", "--screenshot", shot.string()});
    HP_ASSERT_WINDOWED(run);
    const std::string warning = "render: sprite file " + sprite.string() + " " + c.why + "; not used";
    EXPECT_NE(run.result.err.find(warning), std::string::npos) << run.result.err;
    auto p = hp::test::loadPicture(shot);
    ASSERT_TRUE(p);
    EXPECT_GT(p->distinctColours(), 20) << "the news page is drawn";
  }
}

}  // namespace
