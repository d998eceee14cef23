// Figures built from a registered look and its props: an unknown kind is the plain person, a kind's
// props swing with the piece they were added to, and a shirt colour reaches only the shirt.
#include <gtest/gtest.h>

#include "engine/gfx/figure_kinds.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::Color;
using hp::FigureKinds;
using hp::FigureShape;
using hp::Limb;

// The five colours all differ, so a vertex colour equal to the shirt's can only come from the
// shirt.
const hp::FigureLook kTall{2.1f, 1.3f, {0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.4f, 0.4f, 1}, {0.9f, 0.7f, 0.6f, 1},
                           {0.2f, 0.1f, 0.1f, 1}, {0.0f, 0.8f, 0.2f, 1}};

// Adds up all pieces of one limb, since a limb may be made of more than one mesh.
std::size_t triangles(const FigureShape& f, Limb limb) {
  std::size_t n = 0;
  for (const auto& p : f.pieces)
    if (p.limb == limb) n += p.mesh.triangleCount();
  return n;
}

TEST(FigureKinds, AnUnknownKindIsThePlainPersonAndSaysSo) {
  auto e = hp::test::makeEngine();
  const auto& kinds = e->system<FigureKinds>();
  EXPECT_TRUE(kinds.knows("person"));
  EXPECT_FALSE(kinds.knows("giant"));
  // Without a shirt colour both use the look's own, so any difference in shape would come from the
  // kind alone.
  FigureShape plain = kinds.build("person", std::nullopt), unknown = kinds.build("giant", std::nullopt);
  EXPECT_EQ(unknown.height, plain.height);
  ASSERT_EQ(unknown.pieces.size(), plain.pieces.size());
  for (std::size_t i = 0; i < plain.pieces.size(); ++i) EXPECT_EQ(unknown.pieces[i].mesh.positions, plain.pieces[i].mesh.positions);
}

TEST(FigureKinds, ARegisteredKindHasItsLookAndItsPropsOnTheirPiece) {
  auto e = hp::test::makeEngine();
  auto& kinds = e->system<FigureKinds>();
  // The box is added to arms[1], which the counts below show to be the right arm; being part of
  // that piece is what makes it swing along.
  kinds.add("giant", kTall, [](hp::FigureSketch& f) { f.arms[1].addBox({0.31f, 0.6f, 0.2f}, {0.05f, 0.6f, 0.05f}, f.look.accent); });
  ASSERT_TRUE(kinds.knows("giant"));
  FigureShape plain = kinds.build("person", std::nullopt), giant = kinds.build("giant", std::nullopt);
  EXPECT_EQ(giant.height, 2.1f);
  // A box has 6 faces of 2 triangles each. The other limbs must keep their counts, or the prop has
  // landed on the wrong piece.
  EXPECT_EQ(triangles(giant, Limb::ArmRight), triangles(plain, Limb::ArmRight) + 12);  // the staff, one box
  EXPECT_EQ(triangles(giant, Limb::ArmLeft), triangles(plain, Limb::ArmLeft));
  EXPECT_EQ(triangles(giant, Limb::Body), triangles(plain, Limb::Body));
}

TEST(FigureKinds, AShirtColourPaintsOnlyTheShirtPieces) {
  auto e = hp::test::makeEngine();
  auto& kinds = e->system<FigureKinds>();
  kinds.add("giant", kTall);
  const Color red{1, 0, 0, 1};
  // The first round asks for no colour and expects the look's own shirt; the second expects red in
  // its place.
  for (auto shirt : {std::optional<Color>{}, std::optional<Color>{red}}) {
    const Color expected = shirt.value_or(kTall.shirt);
    for (const auto& p : kinds.build("giant", shirt).pieces)
      for (const Color& c : p.mesh.colors) {
        const bool isShirt = c.r == expected.r && c.g == expected.g && c.b == expected.b;
        // Checks both directions: a painted piece has no vertex in another colour, and an
        // unpainted one has none in the shirt's.
        EXPECT_EQ(isShirt, p.painted);
      }
  }
}

}  // namespace
