// The window takes its icon from the data folder's PNG; an icon that cannot be read costs one warning
// line and nothing else.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct IconCase {
  const char* name;
  void (*spoil)(const fs::path& icon);  // null: the shipped icon
};

TEST(DesktopIcon, TheWindowReadsItsIconFromTheDataFolder) {
  const IconCase cases[] = {
      {"shipped", nullptr},
      {"missing", [](const fs::path& icon) { fs::remove(icon); }},
      {"not a PNG", [](const fs::path& icon) { std::ofstream(icon, std::ios::trunc) << "not a picture"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    fs::copy(HP_SOURCE_DIR "/data", dir / "root", fs::copy_options::recursive);
    const fs::path icon = dir / "root/icons/hallpass-64.png";
    if (c.spoil) c.spoil(icon);
    auto run = hp::test::runWindowed(dir / "data", {"--data-root", (dir / "root").string(), "--date-url",
                                                    "http://127.0.0.1:9/", "--demo-scene", "day", "--frames", "2"});
    HP_ASSERT_WINDOWED(run);
    const std::string warning = "window: no icon from " + icon.string();
    EXPECT_EQ(run.result.err.find(warning) != std::string::npos, c.spoil != nullptr) << run.result.err;
  }
}

}  // namespace
