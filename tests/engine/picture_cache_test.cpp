// Painted pictures kept between runs: what comes back from the cache is the painted picture byte for
// byte, and an entry that is damaged or of another recipe is painted afresh and written over, never
// shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/picture_cache.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::Log;
using hp::PictureCache;
using hp::Sheet;

Sheet badge(float red) {
  Sheet s(24, 16);
  s.rect({red, 0.4f, 0.2f}, {0.05f, 0.1f}, {0.95f, 0.9f}, 0.1f);
  s.circle({1, 1, 1, 0.7f}, {0.5f, 0.5f}, 0.2f);
  s.line({0, 0, 0}, {0.1f, 0.9f}, {0.9f, 0.1f}, 0.05f);
  return s;
}

std::string bytesOf(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& f, const std::string& bytes) { std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes; }

// The entry is read, not painted and written again: that would be a new file with a new time.
void expectReadBack(const fs::path& dir, const Sheet& sheet) {
  PictureCache cache(dir);
  const fs::path file = cache.fileOf("badge");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(file, old);
  const auto mark = Log::get().mark();
  EXPECT_EQ(cache.get("badge", sheet), sheet.paint());
  EXPECT_EQ(fs::last_write_time(file), old) << "read from the cache, not painted again";
  EXPECT_FALSE(Log::get().contains("pictures:", mark));
}

TEST(PictureCache, APictureIsPaintedOnceAndReadBackAsPainted) {
  hp::test::TempDir dir;
  const Sheet sheet = badge(0.8f);
  EXPECT_EQ(PictureCache(dir / "pictures").get("badge", sheet), sheet.paint());  // the folder is made
  expectReadBack(dir / "pictures", sheet);
}

TEST(PictureCache, AnEntryDamagedOrOfAnotherRecipeIsPaintedAfreshAndWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    bool damaged;  // said in a warning; another recipe's entry is the usual case after an update
  };
  const Case cases[] = {
      {"a pixel changed", [](const fs::path& f) { std::string b = bytesOf(f); b[b.size() - 5] ^= 0x10; writeBytes(f, b); }, true},
      {"the checksum changed", [](const fs::path& f) { std::string b = bytesOf(f); b[24] ^= 1; writeBytes(f, b); }, true},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 7); }, true},
      {"cut inside the header", [](const fs::path& f) { fs::resize_file(f, 20); }, true},
      {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }, true},
      {"not an entry at all", [](const fs::path& f) { std::string b = bytesOf(f); b.replace(0, 6, "GIF89a"); writeBytes(f, b); }, true},
      {"longer than a whole one", [](const fs::path& f) { writeBytes(f, bytesOf(f) + "x"); }, false},
      {"of another recipe", [](const fs::path& f) { PictureCache(f.parent_path()).get("badge", badge(0.1f)); }, false},
      {"of another size", [](const fs::path& f) { PictureCache(f.parent_path()).get("badge", Sheet(8, 8)); }, false},
  };
  const Sheet sheet = badge(0.8f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    PictureCache(dir.path()).get("badge", sheet);
    const fs::path file = PictureCache(dir.path()).fileOf("badge");
    const std::string whole = bytesOf(file);
    c.spoil(file);
    ASSERT_TRUE(bytesOf(file) != whole);
    const auto mark = Log::get().mark();
    EXPECT_EQ(PictureCache(dir.path()).get("badge", sheet), sheet.paint());
    EXPECT_EQ(Log::get().contains("pictures: cached " + file.string() + " is damaged; painted afresh", mark), c.damaged);
    EXPECT_TRUE(bytesOf(file) == whole) << "written over whole";
    expectReadBack(dir.path(), sheet);
  }
}

TEST(PictureCache, ACacheThatCannotBeWrittenStillGivesThePictureAndSaysSoOnce) {
  hp::test::TempDir dir;
  writeBytes(dir / "pictures", "a file where the folder would be");
  PictureCache cache(dir / "pictures");
  const auto mark = Log::get().mark();
  for (float red : {0.8f, 0.5f}) EXPECT_EQ(cache.get("badge", badge(red)), badge(red).paint());
  EXPECT_EQ(Log::get().count("pictures: cannot create " + (dir / "pictures").string(), mark), 1u);
}

TEST(PictureCache, NamesThatAreNoFileNamesStayInsideTheFolder) {
  hp::test::TempDir dir;
  PictureCache cache(dir.path());
  for (const char* name : {"../up", "a/b", "/root", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cache.fileOf(name).parent_path(), dir.path());
    EXPECT_EQ(cache.get(name, badge(0.3f)), badge(0.3f).paint());
  }
}

TEST(PictureCache, ABookPreparesItsPicturesAheadSoThatTheDrawOnlyReadsThem) {
  hp::test::TempDir dir;
  auto prepared = [&](bool cached) {
    auto e = hp::test::makeEngine();
    auto& book = e->system<hp::PictureBook>();
    book.add("badge", [] { return badge(0.8f); });
    if (cached) book.keepIn(dir.path());
    book.prepareAll();
    return e;  // the book's thread ends with it
  };
  prepared(false).reset();  // no cache: nothing to do
  EXPECT_TRUE(fs::is_empty(dir.path()));
  const fs::path file = PictureCache(dir.path()).fileOf("badge");
  {
    auto e = prepared(true);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !fs::exists(file) && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  expectReadBack(dir.path(), badge(0.8f));
  const auto old = fs::last_write_time(file);
  auto e = prepared(true);  // already there and whole
  EXPECT_EQ(e->system<hp::PictureBook>().draw("badge"), badge(0.8f).paint());
  e.reset();
  EXPECT_EQ(fs::last_write_time(file), old);
}

// Painted ahead on the book's own thread while the window opens; a scene that asks for a picture
// meanwhile paints it too. Both write the same entry at once, and neither write fails nor leaves a
// damaged entry behind.
TEST(PictureCache, ABookPreparesEveryPictureOnAThreadWhileScenesAskForThem) {
  hp::test::TempDir dir;
  auto e = hp::test::makeEngine();
  auto& book = e->system<hp::PictureBook>();
  const std::vector<float> reds = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
  for (std::size_t i = 0; i < reds.size(); ++i) book.add("badge" + std::to_string(i), [r = reds[i]] { return badge(r); });
  book.keepIn(dir.path());
  const auto mark = Log::get().mark();
  book.prepareAll();
  for (std::size_t i = reds.size(); i-- > 0;) EXPECT_EQ(book.draw("badge" + std::to_string(i)), badge(reds[i]).paint());
  const PictureCache cache(dir.path());
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !fs::exists(cache.fileOf("badge0")) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  e.reset();  // the book's thread is joined: every picture it was to paint is in
  for (std::size_t i = 0; i < reds.size(); ++i) {
    const fs::path file = cache.fileOf("badge" + std::to_string(i));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(PictureCache(dir.path()).get("badge" + std::to_string(i), badge(reds[i])), badge(reds[i]).paint());
  }
  EXPECT_FALSE(Log::get().contains("pictures:", mark));
  for (const auto& f : fs::directory_iterator(dir.path())) EXPECT_EQ(f.path().extension(), ".pic") << f.path();
}

TEST(PictureCache, TwoThreadsWritingOneEntryAtOnceBothSucceed) {
  hp::test::TempDir dir;
  const auto mark = Log::get().mark();
  auto write = [&] {
    PictureCache cache(dir.path());
    for (int i = 0; i < 50; ++i) {
      std::filesystem::remove(cache.fileOf("badge"));
      cache.keep("badge", badge(0.4f));
    }
  };
  std::thread a(write), b(write);
  a.join(), b.join();
  EXPECT_FALSE(Log::get().contains("pictures:", mark));
  expectReadBack(dir.path(), badge(0.4f));
}

}  // namespace
