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

// The levels a texture's mipmap is made of: every size halves down to one by one, and each pixel is
// the rounded mean of the ones it stands for, the odd last row or column left out.
TEST(PictureBook, HalvedPicturesAreTheMeansOfTwoByTwo) {
  struct Case {
    int w, h, halfW, halfH;
  };
  for (Case c : {Case{512, 384, 256, 192}, Case{96, 128, 48, 64}, Case{5, 3, 2, 1}, Case{1, 7, 1, 3}, Case{2, 1, 1, 1}}) {
    Picture p{c.w, c.h, std::vector<unsigned char>(std::size_t(c.w) * std::size_t(c.h) * 4, 9)};
    Picture half = hp::halved(p);
    EXPECT_EQ(half.width, c.halfW) << c.w << "x" << c.h;
    EXPECT_EQ(half.height, c.halfH) << c.w << "x" << c.h;
    EXPECT_EQ(half.rgba, std::vector<unsigned char>(std::size_t(c.halfW) * std::size_t(c.halfH) * 4, 9));
  }
  // 3 x 2: the first two columns make the one pixel; the third, odd, is left out.
  Picture p{3, 2, {0, 10, 200, 255, 1, 20, 200, 255, 99, 99, 99, 99,  //
                   2, 30, 100, 0, 4, 40, 100, 0, 99, 99, 99, 99}};
  EXPECT_EQ(hp::halved(p), (Picture{1, 1, {2, 25, 150, 128}}));
  // A side of one is averaged with itself.
  EXPECT_EQ(hp::halved(Picture{1, 2, {0, 0, 0, 0, 3, 6, 255, 1}}), (Picture{1, 1, {2, 3, 128, 1}}));
}

}  // namespace
