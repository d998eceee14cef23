// Pictures painted in code: the book draws what was registered under a name and nothing else, and
// the painter covers its shapes with anti-aliased edges.
#include <gtest/gtest.h>

#include "engine/gfx/picture_book.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::Picture;
using hp::Sheet;

const unsigned char* pixel(const Picture& p, int x, int y) { return &p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4]; }

TEST(PictureBook, DrawsThePainterRegisteredUnderANameAndTheLatestOne) {
  auto e = hp::test::makeEngine();
  auto& book = e->system<hp::PictureBook>();
  book.add("square", [] { return Sheet(8, 4); });
  EXPECT_FALSE(book.draw("circle"));
  ASSERT_TRUE(book.draw("square"));
  EXPECT_EQ(book.draw("square")->width, 8);
  book.add("square", [] { return Sheet(2, 2); });
  EXPECT_EQ(book.draw("square")->width, 2);
  EXPECT_FALSE(hp::test::makeEngine()->system<hp::PictureBook>().draw("square"));  // each engine its own book
}

TEST(PictureBook, ShapesCoverTheirPixelsWithSoftEdgesAndBlendOver) {
  Sheet s(16, 16);
  s.rect({1, 0, 0}, {0, 0}, {0.5f, 1});
  s.rect({0, 0, 1, 0.5f}, {0.25f, 0}, {1, 1});
  s.circle({0, 1, 0}, {0.75f, 0.75f}, 0.15f);
  Picture p = s.paint();
  ASSERT_EQ(p.rgba.size(), 16u * 16 * 4);
  const unsigned char* red = pixel(p, 1, 1);
  EXPECT_EQ((std::vector<int>{red[0], red[1], red[2], red[3]}), (std::vector<int>{255, 0, 0, 255}));
  const unsigned char* over = pixel(p, 5, 1);  // half blue over red
  EXPECT_EQ((std::vector<int>{over[0], over[2], over[3]}), (std::vector<int>{128, 128, 255}));
  const unsigned char* alone = pixel(p, 14, 1);  // half blue over nothing
  EXPECT_EQ((std::vector<int>{alone[0], alone[2], alone[3]}), (std::vector<int>{0, 255, 128}));
  EXPECT_EQ(pixel(p, 12, 12)[1], 255);  // the circle's centre
  int soft = 0;
  for (int x = 8; x < 16; ++x) {
    const unsigned char* edge = pixel(p, x, 12);
    soft += edge[1] > 0 && edge[1] < 255;
  }
  EXPECT_GE(soft, 2);  // both sides of the circle partly covered
}

}  // namespace
