// The mouse wheel as the desktop reads it from SDL: which way a turn scrolls the game's lists,
// whatever the desktop's scrolling setting, a touchpad's fractions, and sideways turns left out.
#include "app/desktop/wheel_turn.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TurnCase {
  const char* name;
  int y;  // SDL's whole notches, as it fills them
  float preciseY;
  Uint32 direction;
  std::optional<float> notches;  // the game's, up positive; none: nothing reaches it
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class WheelTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(WheelTurn, ReachesTheGameUpPositive) {
  const TurnCase& c = GetParam();
  SDL_MouseWheelEvent e{};
  e.type = SDL_MOUSEWHEEL;
  e.y = c.y;
  e.x = c.notches ? 0 : 1;
  e.preciseY = c.preciseY;
  e.preciseX = float(e.x);
  e.direction = c.direction;
  auto turn = hp::app::wheelTurn(e, {320, 240});
  ASSERT_EQ(turn.has_value(), c.notches.has_value());
  if (!turn) return;
  EXPECT_FLOAT_EQ(turn->notches, *c.notches);
  EXPECT_EQ(turn->position, (hp::Vec2{320, 240}));
}

INSTANTIATE_TEST_SUITE_P(
    Sdl, WheelTurn,
    ::testing::Values(TurnCase{"ANotchTowardsThePlayer", -1, -1, SDL_MOUSEWHEEL_NORMAL, -1.0f},
                      TurnCase{"TwoNotchesAway", 2, 2, SDL_MOUSEWHEEL_NORMAL, 2.0f},
                      // Natural scrolling: SDL reports the fingers' way, flipped; the list goes as before.
                      TurnCase{"TowardsThePlayerWithNaturalScrolling", 1, 1, SDL_MOUSEWHEEL_FLIPPED, -1.0f},
                      TurnCase{"ATouchpadsSmallSwipe", 0, -0.25f, SDL_MOUSEWHEEL_NORMAL, -0.25f},
                      TurnCase{"OnlySideways", 0, 0, SDL_MOUSEWHEEL_NORMAL, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
