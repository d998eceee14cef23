// The window comes from the desktop module beside the binary (or in the install's lib/hallpass). A
// missing or broken one ends a windowed run with one line saying so; headless runs never open it.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ModuleCase {
  const char* name;
  void (*place)(const fs::path& module);  // puts something where the module belongs
  const char* why;                        // in the error line
};

TEST(DesktopModule, AMissingOrBrokenModuleEndsAWindowedRunWithOneLine) {
  const ModuleCase cases[] = {
      {"missing", [](const fs::path&) {}, "no desktop module at "},
      {"not a library", [](const fs::path& m) { std::ofstream(m) << "not a module"; }, "hallpass-desktop.so"},
      {"another library", [](const fs::path& m) { fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", m); },
       "is not the game's desktop module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    const fs::path binary = dir / "hallpass";
    fs::copy_file(hp::test::gameBinary(), binary);
    c.place(dir / "hallpass-desktop.so");
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), {"--data-dir", (dir / "user").string(), "--frames", "2"});
      hp::test::ProcessOptions opt;
      opt.env = {"SDL_VIDEODRIVER=offscreen", "DISPLAY="};
      return hp::test::runProcess(binary.string(), hp::test::withLoopbackDate(args), opt);
    };
    auto windowed = run({});
    EXPECT_EQ(windowed.exitCode, 1) << windowed.err;
    EXPECT_EQ(windowed.err.rfind("hallpass: cannot open a window: ", 0), 0u) << windowed.err;
    EXPECT_NE(windowed.err.find(c.why), std::string::npos) << windowed.err;
    EXPECT_EQ(windowed.err.find('\n'), windowed.err.size() - 1) << windowed.err;
    auto headless = run({"--headless"});
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
  }
}

}  // namespace
