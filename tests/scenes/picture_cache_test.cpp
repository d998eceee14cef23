// The game's own pictures through the cache folder: each one read back is what its painter paints.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/gfx/picture_book.h"
#include "engine/gfx/picture_cache.h"
#include "scenes/content.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(GamePictures, EachComesBackFromTheCacheFolderAsPainted) {
  hp::test::TempDir dir;
  auto bookOf = [&](hp::Engine& e, bool cached) -> hp::PictureBook& {
    hp::scenes::registerPictures(e);
    auto& book = e.system<hp::PictureBook>();
    if (cached) book.keepIn(dir.path());
    return book;
  };
  // The three engines share nothing but the folder: the first never caches, and the writer draws
  // each name before the reader does, so the reader finds a file already there.
  auto plain = hp::test::makeEngine(), writer = hp::test::makeEngine(), reader = hp::test::makeEngine();
  const auto& painted = bookOf(*plain, false);
  const auto& first = bookOf(*writer, true);
  const auto& second = bookOf(*reader, true);
  ASSERT_GE(painted.names().size(), 10u);
  // A day-old stamp marks the file between the two draws: were the reader to paint and store the
  // picture again, the time would jump to now. Setting it throws when the file does not exist, so
  // a writer that stored nothing also fails the test.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const std::string& name : painted.names()) {
    SCOPED_TRACE(name);
    const auto fresh = painted.draw(name);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(first.draw(name), fresh);
    const fs::path file = hp::PictureCache(dir.path()).fileOf(name);
    fs::last_write_time(file, old);
    EXPECT_EQ(second.draw(name), fresh);
    EXPECT_EQ(fs::last_write_time(file), old) << "read from the cache, not painted again";
  }
}

}  // namespace
