// Whole files read from outside the program: a regular file up to the cap comes back byte for byte;
// a missing one, a folder, a FIFO (which must not hold the reader up) and one over the cap are
// refused, each for its own reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/core/bounded_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::ReadRefusal;

constexpr std::size_t kCap = 1000;

void write(const fs::path& p, std::size_t bytes) {
  std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

TEST(BoundedRead, RefusesAllButARegularFileWithinTheCap) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    ReadRefusal refusal;
  };
  const Case cases[] = {
      {"small", [](const fs::path& p) { write(p, 10); }, ReadRefusal::None},
      {"at the cap", [](const fs::path& p) { write(p, kCap); }, ReadRefusal::None},
      {"one over", [](const fs::path& p) { write(p, kCap + 1); }, ReadRefusal::TooLarge},
      {"sparse and huge", [](const fs::path& p) { write(p, 0), fs::resize_file(p, std::uintmax_t(1) << 34); },
       ReadRefusal::TooLarge},
      {"missing", [](const fs::path&) {}, ReadRefusal::Missing},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, ReadRefusal::NotRegular},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ReadRefusal::NotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    const fs::path file = dir / "file.png";
    c.make(file);
    hp::BoundedRead r = hp::readBoundedFile(file, kCap);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(bool(r), c.refusal == ReadRefusal::None);
    EXPECT_EQ(r.bytes, r ? std::string(fs::file_size(file), 'x') : std::string());
  }
}

TEST(BoundedRead, AFileInsideSomethingThatIsNoFolderIsMissing) {
  hp::test::TempDir dir;
  write(dir / "plain", 3);
  EXPECT_EQ(hp::readBoundedFile(dir / "plain" / "x.png", kCap).refusal, ReadRefusal::Missing);
}

}  // namespace
