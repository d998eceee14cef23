// The files the game reads from its data folder: a level named by tuning.toml stays inside the folder,
// and no data file is read when it is a FIFO, a device, a folder or larger than the cap.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "scenes/data_error.h"
#include "scenes/data_file.h"
#include "scenes/game_scene.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped data folder.
struct DataCopy {
  hp::test::TempDir dir;
  DataCopy() { fs::copy(HP_SOURCE_DIR "/data", dir.path(), fs::copy_options::recursive); }
  fs::path operator/(std::string_view name) const { return dir / name; }

  // tuning.toml with `level = "<name>"`; its value stands at line 5, column 9.
  void nameLevel(const std::string& name) const {
    std::ifstream in(dir / "tuning.toml");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::string shipped = "level = \"levels/school.txt\"";
    text.replace(text.find(shipped), shipped.size(), "level = \"" + name + "\"");
    std::ofstream(dir / "tuning.toml", std::ios::trunc) << text;
  }
};

std::string loadError(const fs::path& dataRoot) {
  try {
    hp::scenes::loadGameSceneData(dataRoot, false);
  } catch (const hp::DataError& e) {
    return e.what();
  }
  return "";
}

struct LevelCase {
  const char* name;
  std::function<void(const DataCopy&, const fs::path& elsewhere)> arrange;
  std::string level;  // as tuning.toml names it
  const char* error;  // after "<data folder>/"; empty: the level loads
};

TEST(DataFiles, TheLevelIsARegularFileInsideTheDataFolder) {
  const LevelCase cases[] = {
      {"climbs out", nullptr, "../school.txt", "tuning.toml:5:9: 'level' must not climb out of the data folder with '..'"},
      {"climbs out midway", nullptr, "levels/../../school.txt", "tuning.toml:5:9: 'level' must not climb out of the data folder with '..'"},
      {"absolute", nullptr, "/etc/passwd", "tuning.toml:5:9: 'level' must be a path inside the data folder, not an absolute one"},
      {"link to a device",
       [](const DataCopy& d, const fs::path&) { fs::create_symlink("/dev/zero", d / "levels/zero.txt"); },
       "levels/zero.txt", "tuning.toml:5:9: 'level' leads out of the data folder through a symbolic link"},
      {"link to a file outside",
       [](const DataCopy& d, const fs::path& elsewhere) {
         fs::copy_file(d / "levels/school.txt", elsewhere / "school.txt");
         fs::create_symlink(elsewhere / "school.txt", d / "levels/out.txt");
       },
       "levels/out.txt", "tuning.toml:5:9: 'level' leads out of the data folder through a symbolic link"},
      {"link to a folder outside",
       [](const DataCopy& d, const fs::path& elsewhere) {
         fs::copy_file(d / "levels/school.txt", elsewhere / "school.txt");
         fs::create_symlink(elsewhere, d / "outside");
       },
       "outside/school.txt", "tuning.toml:5:9: 'level' leads out of the data folder through a symbolic link"},
      {"fifo", [](const DataCopy& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "levels/pipe.txt").c_str(), 0600), 0); },
       "levels/pipe.txt", "levels/pipe.txt:1:1: the level file is not a regular file"},
      {"folder", nullptr, "levels", "levels:1:1: the level file is not a regular file"},
      {"missing", nullptr, "levels/gym.txt", "levels/gym.txt:1:1: cannot open the level file"},
      {"empty", nullptr, "", "tuning.toml:5:9: 'level' names no file"},
      {"link inside", [](const DataCopy& d, const fs::path&) { fs::create_symlink("school.txt", d / "levels/alias.txt"); },
       "levels/alias.txt", ""},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    DataCopy data;
    hp::test::TempDir elsewhere;
    if (c.arrange) c.arrange(data, elsewhere.path());
    data.nameLevel(c.level);
    std::string what = loadError(data.dir.path());
    if (!*c.error) {
      EXPECT_EQ(what, "");
      continue;
    }
    EXPECT_EQ(what, data.dir.path().string() + "/" + c.error);
  }
}

// A file that is not a regular one, or is too large, is refused before it is read.
TEST(DataFiles, OnlyRegularFilesUnderTheCapAreRead) {
  struct Case {
    const char* name;
    const char* file;  // replaced in the data folder
    std::function<void(const fs::path&)> make;
    const char* error;  // after "<file>:1:1: "
  };
  auto padded = [](const fs::path& file, std::size_t size) {
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    in.close();
    text += "#" + std::string(size - text.size() - 2, 'x') + "\n";
    std::ofstream(file, std::ios::trunc) << text;
  };
  const Case cases[] = {
      {"fifo", "tuning.toml",
       [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       },
       "the data file is not a regular file"},
      {"device", "npc.toml",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_symlink("/dev/zero", f);
       },
       "the data file is not a regular file"},
      {"folder", "npc.toml",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       "the data file is not a regular file"},
      {"large data file", "tuning.toml", [&](const fs::path& f) { padded(f, hp::kMaxDataFileBytes + 1); },
       "the data file is larger than 4 MiB"},
      {"large level", "levels/school.txt", [&](const fs::path& f) { padded(f, hp::kMaxDataFileBytes + 1); },
       "the level file is larger than 4 MiB"},
      {"level at the cap", "levels/school.txt", [&](const fs::path& f) { padded(f, hp::kMaxDataFileBytes); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataCopy data;
    c.make(data / c.file);
    std::string what = loadError(data.dir.path());
    if (!*c.error) {
      EXPECT_EQ(what, "");
      continue;
    }
    EXPECT_EQ(what, (data / c.file).string() + ":1:1: " + c.error);
  }
}

}  // namespace
