// Rect layout: anchors, pivots, nesting and scaling with the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::Vec2;
using hp::test::UiFixture;
using hp::ui::Rect;

// Scales such as 2/3 have no exact float value, so rects are compared within a thousandth of a
// pixel.
void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, expected.size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, expected.size.y, 1e-3f);
}

// Anchors and pivot are fractions, sizeDelta and anchoredPosition are reference pixels, and
// `screen` and `expected` are screen pixels.
struct LayoutCase {
  const char* name;
  Vec2 screen;
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect expected;
};

// Reference 1920x1080, match 0.5: 1280x720 scales by 2/3; 800x600 by sqrt(800/1920 * 600/1080).
const float kScale800 = std::sqrt(800.0f / 1920 * 600.0f / 1080);

// On each axis, with offsets multiplied by the canvas scale, size = (anchorMax - anchorMin) *
// parent + sizeDelta, and min = anchorMin * parent + anchoredPosition - pivot * sizeDelta. For the
// 10 px margin that is 1920 - 20 = 1900 wide, starting at 0 - 0.5 * -20 = 10. For the off-centre
// pivot, x is 960 - 0.25 * 200 = 910 and y is 540 - 0.75 * 100 = 465. y grows downwards.
const LayoutCase kLayoutCases[] = {
    {"stretch fills the screen", {1920, 1080}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {{0, 0}, {1920, 1080}}},
    {"stretch with a 10 px margin", {1920, 1080}, {0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0},
     {{10, 10}, {1900, 1060}}},
    {"point at the centre", {1920, 1080}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0},
     {{860, 490}, {200, 100}}},
    {"top-left pivot moved down-right", {1920, 1080}, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {30, 40},
     {{30, 40}, {200, 100}}},
    {"bottom-right corner, pivot on its own corner", {1920, 1080}, {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10},
     {{1810, 970}, {100, 100}}},
    {"top bar stretched across", {1920, 1080}, {0, 0}, {1, 0}, {.5f, 0}, {0, 120}, {0, 0}, {{0, 0}, {1920, 120}}},
    {"pivot off-centre on a centre anchor", {1920, 1080}, {.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {200, 100}, {0, 0},
     {{910, 465}, {200, 100}}},
    {"1280x720 point shrinks by 2/3", {1280, 720}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, 150}, {0, 0},
     {{540, 310}, {200, 100}}},
    {"1280x720 stretch margin shrinks too", {1280, 720}, {0, 0}, {1, 1}, {.5f, .5f}, {-60, -60}, {0, 0},
     {{20, 20}, {1240, 680}}},
    {"800x600 blends width and height", {800, 600}, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100},
     {{100 * kScale800, 100 * kScale800}, {200 * kScale800, 100 * kScale800}}},
    {"800x600 anchors follow the screen, offsets the scale", {800, 600}, {1, 0}, {1, 0}, {1, 0}, {200, 100},
     {0, 50}, {{800 - 200 * kScale800, 50 * kScale800}, {200 * kScale800, 100 * kScale800}}},
};

TEST_F(UiFixture, LayoutTable) {
  auto& root = canvas("Canvas");
  auto& g = e->createObject("W", &root);
  auto& l = g.addComponent<hp::ui::RectLayout>();
  // One widget serves all the cases, so each must set the screen and all five layout fields; one
  // left out would carry over from the case before.
  for (const auto& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    ui.setScreenSize(int(c.screen.x), int(c.screen.y));
    l.anchorMin = c.anchorMin, l.anchorMax = c.anchorMax, l.pivot = c.pivot;
    l.sizeDelta = c.sizeDelta, l.anchoredPosition = c.anchoredPosition;
    auto r = ui.rectOf(g);
    // rectOf gives an optional, so stop here rather than dereference an empty one.
    ASSERT_TRUE(r);
    expectRect(*r, c.expected);
  }
}

// The scale is (width / 1920)^(1 - match) * (height / 1080)^match. Match 0 follows the width
// alone, 1 the height alone, and 0.5 takes the geometric mean: for 800x600 the ratios 0.417 and
// 0.556 give about 0.481.
TEST_F(UiFixture, ScaleFactorBlendsWidthAndHeightInLogSpace) {
  struct Case {
    Vec2 screen;
    float match, expected;
  } cases[] = {
      {{1920, 1080}, 0.5f, 1},        {{3840, 2160}, 0.5f, 2},   {{1280, 720}, 0.5f, 2.0f / 3},
      {{800, 600}, 0.0f, 800.0f / 1920}, {{800, 600}, 1.0f, 600.0f / 1080}, {{800, 600}, 0.5f, kScale800},
      {{800, 600}, 7.0f, 600.0f / 1080},  // out-of-range match is clamped
  };
  // scaleFactor takes the screen as an argument, so the size held by the UI system plays no part
  // here.
  hp::ui::Canvas& c = *canvas("Canvas").getComponent<hp::ui::Canvas>();
  for (auto& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactor(k.screen), k.expected, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
}

// Expanding, the whole reference resolution fits every screen: the scale is that of the side it
// fills, whatever the blend says.
TEST_F(UiFixture, AnExpandingCanvasKeepsTheReferenceResolutionInsideTheScreen) {
  // The expected scale is the smaller of the two ratios. 1280x1024 gives 0.667 by width and 0.948
  // by height, so 0.667; 2560x1080 gives 1.333 and 1, so 1.
  struct Case {
    Vec2 screen;
    float expected;
  } cases[] = {
      {{1920, 1080}, 1}, {{1280, 720}, 2.0f / 3}, {{800, 600}, 800.0f / 1920}, {{1280, 1024}, 1280.0f / 1920},
      {{2560, 1080}, 1}, {{1080, 1920}, 1080.0f / 1920},
  };
  hp::ui::Canvas& c = *canvas("Canvas").getComponent<hp::ui::Canvas>();
  c.screenMatch = hp::ui::Canvas::ScreenMatch::Expand;
  // A match of 1 would follow the height if it still counted: 800x600 would scale by 0.556 and the
  // reference width would come to 1067 pixels, wider than the screen.
  c.matchWidthOrHeight = 1;
  for (auto& k : cases) {
    float scale = c.scaleFactor(k.screen);
    EXPECT_NEAR(scale, k.expected, 1e-5f) << k.screen.x << "x" << k.screen.y;
    EXPECT_LE(1920 * scale, k.screen.x + 1e-3f);
    EXPECT_LE(1080 * scale, k.screen.y + 1e-3f);
  }
}

TEST_F(UiFixture, NestedRectsAndObjectsWithoutLayoutTakeTheParentRect) {
  auto& root = canvas("Canvas");
  auto& panel = box(root, "Panel", {100, 100}, {400, 200});
  auto& inner = e->createObject("Inner", &panel);
  // Leaves 10 reference pixels on every side of the panel: 400x200 at (100, 100) becomes 380x180
  // at (110, 110).
  inner.addComponent<hp::ui::RectLayout>().stretch(10);
  auto& group = e->createObject("Group", &inner);  // no layout
  auto& dot = e->createObject("Dot", &group);
  dot.addComponent<hp::ui::RectLayout>().sizeDelta = {40, 20};  // default: centred point
  expectRect(*ui.rectOf(inner), {{110, 110}, {380, 180}});
  expectRect(*ui.rectOf(group), {{110, 110}, {380, 180}});
  // The dot is centred in the rect its group passed on: the centre is (110 + 190, 110 + 90) =
  // (300, 200), less half of 40x20.
  expectRect(*ui.rectOf(dot), {{280, 190}, {40, 20}});

  // Asking again after a resize must give fresh rects, with the scale applied once however deep
  // the nesting goes.
  ui.setScreenSize(1280, 720);
  expectRect(*ui.rectOf(dot), {{280 * 2.0f / 3, 190 * 2.0f / 3}, {40 * 2.0f / 3, 20 * 2.0f / 3}});
}

TEST_F(UiFixture, OnlyObjectsUnderAnActiveRootCanvasHaveARect) {
  auto& root = canvas("Canvas");
  auto& w = box(root, "W", {0, 0}, {10, 10});
  auto& loose = e->createObject("Loose");
  EXPECT_TRUE(ui.rectOf(w));
  EXPECT_FALSE(ui.rectOf(loose));
  // Only the canvas component is switched off. The root object stays active, and still the widget
  // below loses its rect.
  root.getComponent<hp::ui::Canvas>()->setEnabled(false);
  EXPECT_FALSE(ui.rectOf(w));
}

TEST_F(UiFixture, ACanvasBelowTheRootWarnsAndLaysOutAsAPlainObject) {
  auto& root = canvas("Canvas");
  auto& sub = box(root, "Sub", {100, 0}, {200, 200});
  // The mark limits the search to messages logged after this point.
  auto mark = hp::Log::get().mark();
  sub.addComponent<hp::ui::Canvas>().sortOrder = 99;
  EXPECT_TRUE(hp::Log::get().contains("Canvas on 'Canvas/Sub' has no effect", mark));
  // The rect is still the one the box was given inside its parent, not the whole screen that a
  // root canvas would have.
  expectRect(*ui.rectOf(sub), {{100, 0}, {200, 200}});
}

// One bad side refuses the whole pair: the valid 720 and 1280 are not taken either. Each refused
// call logs its own message, hence the count of two.
TEST_F(UiFixture, ScreenSizeThatIsNotPositiveIsRefusedAndKept) {
  auto mark = hp::Log::get().mark();
  ui.setScreenSize(0, 720);
  ui.setScreenSize(1280, -1);
  EXPECT_EQ(ui.screenSize(), Vec2(1920, 1080));
  EXPECT_EQ(hp::Log::get().count("is not positive; kept 1920x1080", mark), 2u);
}

// Builds a bare engine because the fixture sets the screen to 1920x1080, which would hide the
// default.
TEST(UiSystemDefaults, ScreenIs1280x720AndCanvasReferenceIsLandscape1920x1080) {
  auto e = hp::test::makeEngine();
  EXPECT_EQ(e->system<hp::ui::UiSystem>().screenSize(), Vec2(1280, 720));
  hp::ui::Canvas c;
  EXPECT_EQ(c.referenceResolution, Vec2(1920, 1080));
  EXPECT_EQ(c.matchWidthOrHeight, 0.5f);
}

}  // namespace
