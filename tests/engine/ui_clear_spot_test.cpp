// The floating box (the developer overlay) goes where it hides no widget, and hides the least where
// every spot hides one.
#include <gtest/gtest.h>

#include "engine/ui/clear_spot.h"

namespace {

using hp::Vec2;
using hp::ui::Rect;
using hp::ui::clearSpot;

TEST(ClearSpot, TakesTheFirstCornerThatHidesNoWidget) {
  const Vec2 screen{800, 600}, size{300, 150};
  struct Case {
    const char* name;
    std::vector<Rect> widgets;
    Vec2 expected;
  } cases[] = {
      {"an empty screen: top left", {}, {12, 12}},
      {"the quit button in the top left: top right", {{{15, 15}, {55, 55}}}, {488, 12}},
      {"both top corners taken: bottom left", {{{15, 15}, {55, 55}}, {{700, 20}, {60, 60}}}, {12, 438}},
      {"a widget far from the corners changes nothing", {{{350, 250}, {100, 100}}}, {12, 12}},
  };
  for (const Case& c : cases) {
    Vec2 at = clearSpot(size, screen, c.widgets);
    EXPECT_EQ(at, c.expected) << c.name;
  }
}

TEST(ClearSpot, WhenEverySpotHidesAWidgetTakesTheOneHidingTheLeast) {
  // A band of buttons along the top and the bottom, a narrow one down each side; the box in the
  // middle of the right edge hides the thinnest sliver of one.
  std::vector<Rect> widgets{{{0, 0}, {800, 200}}, {{0, 400}, {800, 200}}, {{0, 200}, {20, 200}}, {{784, 200}, {6, 200}}};
  Vec2 at = clearSpot({300, 150}, {800, 600}, widgets);
  EXPECT_EQ(at, Vec2(488, 225));
}

TEST(ClearSpot, ABoxLargerThanTheScreenStaysAtTheMargin) {
  EXPECT_EQ(clearSpot({900, 700}, {800, 600}, {{{0, 0}, {800, 600}}}), Vec2(12, 12));
}

}  // namespace
