/*
 * Builds a figure as separate meshes, one for each part that moves or is tinted on its own.
 * build() picks the look, has legsAndArms() and torsoAndHead() fill a sketch, runs the kind's
 * props over it, and only then moves the meshes into the shape, so props can add to any of them.
 * Apart from the head's scale the proportions are the same for every kind; the kind's own height
 * is passed along, not applied here.
 */
#include "engine/gfx/figure_kinds.h"

#include <cmath>

namespace hp {
namespace {

// The figure of every kind no game registered; FigureRenderer's default kind names it.
constexpr std::string_view kPlainKind = "person";
constexpr FigureLook kPlainLook{1.7f, 1.0f, {0.6f, 0.6f, 0.62f, 1}, {0.3f, 0.3f, 0.34f, 1}, {0.93f, 0.76f, 0.62f, 1},
                                {0.3f, 0.2f, 0.12f, 1}, {0.5f, 0.5f, 0.5f, 1}};

constexpr Color kShoes{0.12f, 0.1f, 0.1f, 1};
constexpr Color kEyes{0.08f, 0.08f, 0.1f, 1};

// Only the left joints are kept; limbPivot() mirrors x for the right. The hip lies at the top of
// the leg box below, 0.48 + 0.74 / 2 = 0.85, so a leg swings from its upper end: move the two
// together.
constexpr Vec3 kHipLeft{-0.11f, 0.85f, 0}, kShoulderLeft{-0.31f, 1.4f, 0};

void legsAndArms(FigureSketch& f) {
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the left, at negative x, matching the order of the limbs in build().
    float side = i == 0 ? -1.0f : 1.0f;
    f.legs[i].addBox({side * 0.11f, 0.48f, 0}, {0.16f, 0.74f, 0.18f}, f.look.trousers);
    // The shoe spans y 0 to 0.1, which sets the sole on the ground, and is shifted towards +Z so
    // the toes point forward.
    f.legs[i].addBox({side * 0.11f, 0.05f, 0.03f}, {0.17f, 0.1f, 0.26f}, kShoes);
    f.sleeves[i].addBox({side * 0.31f, 1.2f, 0}, {0.12f, 0.44f, 0.14f}, f.shirt);
    f.arms[i].addBox({side * 0.31f, 0.92f, 0}, {0.1f, 0.13f, 0.11f}, f.look.skin);
  }
}

void torsoAndHead(FigureSketch& f) {
  const FigureLook& s = f.look;
  f.shirtBody.addBox({0, 1.16f, 0}, {0.48f, 0.62f, 0.26f}, f.shirt);
  f.body.addBox({0, 0.88f, 0}, {0.44f, 0.1f, 0.24f}, s.trousers);
  f.body.addBox({0, 1.5f, 0}, {0.1f, 0.06f, 0.1f}, s.skin);
  Vec3 head{0, f.headBase(), 0};
  addPrism(f.body, head, f.headRadius(), f.headHeight(), 8, s.skin);
  // The hair cap starts 0.04 below the top of the head, ends 0.04 above it and is 8% wider, so it
  // encloses the crown instead of sharing its faces.
  addPrism(f.body, head + Vec3{0, f.headHeight() - 0.04f, -0.01f}, f.headRadius() * 1.08f, 0.08f, 8, s.hair);
  f.body.addBox(head + Vec3{0, f.headHeight() * 0.55f, -f.headRadius() * 0.75f},
                {f.headRadius() * 1.9f, f.headHeight() * 0.8f, 0.08f}, s.hair);
  float eyeY = f.eyeHeight(), front = f.headRadius() * 0.93f;
  // The eyes' spacing and distance forward follow the head's scale; the size of each eye does not.
  for (float x : {-0.055f, 0.055f}) f.body.addBox({x * s.headScale, eyeY, front}, {0.04f, 0.045f, 0.02f}, kEyes);
}

}  // namespace

// Needs at least 3 sides and a positive height. With 8 sides it adds 32 side vertices and two caps
// of 9, 50 in all, and 32 triangles.
void addPrism(Mesh& m, Vec3 base, float radius, float height, int sides, Color color) {
  auto ring = [&](int i, float y) {
    // Corner 0 points to +Z and the angle grows towards +X; corner `sides` comes round to corner 0
    // again.
    float a = 6.2831853f * float(i) / float(sides);
    return base + Vec3{radius * std::sin(a), y, radius * std::cos(a)};
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 a = ring(i, 0), b = ring(i + 1, 0), c = ring(i + 1, height), d = ring(i, height);
    m.addQuad(a, b, c, d, color);
    Vec3 outward = glm::normalize(Vec3{a.x + b.x, 0, a.z + b.z} * 0.5f - Vec3{base.x, 0, base.z});
    // Overwrites the four normals addQuad() has just appended, so this must directly follow that
    // call.
    for (int k = 1; k <= 4; ++k) m.normals[m.normals.size() - std::size_t(k)] = outward;
  }
  for (float y : {0.0f, height}) {  // caps as fans around their centre
    // The caps get their own vertices, since a corner shared with the sides could not carry a
    // vertical normal too.
    auto centre = unsigned(m.positions.size());
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    m.positions.push_back(base + Vec3{0, y, 0});
    for (int i = 0; i < sides; ++i) m.positions.push_back(ring(i, y));
    // One round more than there are sides, to cover the centre vertex as well.
    for (int i = 0; i <= sides; ++i) {
      m.normals.push_back(n);
      m.colors.push_back(color);
    }
    for (int i = 0; i < sides; ++i)
      for (unsigned k : {centre, centre + 1 + unsigned(i), centre + 1 + unsigned((i + 1) % sides)}) m.indices.push_back(k);
  }
}

// The points a and b must differ, or there is no axis to normalize. Only the four long sides are
// added, no end faces.
void addBar(Mesh& m, Vec3 a, Vec3 b, float thickness, Color color) {
  Vec3 axis = glm::normalize(b - a);
  // A near-vertical axis is almost parallel to Y and their cross product would nearly vanish, so X
  // stands in as the helper there.
  Vec3 side = glm::normalize(glm::cross(axis, std::abs(axis.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0})) * thickness * 0.5f;
  Vec3 up = glm::normalize(glm::cross(side, axis)) * thickness * 0.5f;
  Vec3 c[4] = {-side - up, side - up, side + up, -side + up};
  for (int i = 0; i < 4; ++i) {
    Vec3 p = c[i], q = c[(i + 1) % 4];
    m.addQuad(a + p, a + q, b + q, b + p, color);
    // The sum of two neighbouring corner offsets points from the axis to the middle of the side
    // between them.
    Vec3 outward = glm::normalize(p + q);
    for (int k = 1; k <= 4; ++k) m.normals[m.normals.size() - std::size_t(k)] = outward;
  }
}

Vec3 limbPivot(Limb limb) {
  switch (limb) {
    case Limb::LegLeft: return kHipLeft;
    case Limb::LegRight: return {-kHipLeft.x, kHipLeft.y, 0};
    case Limb::ArmLeft: return kShoulderLeft;
    case Limb::ArmRight: return {-kShoulderLeft.x, kShoulderLeft.y, 0};
    case Limb::Body: break;
  }
  return {0, 0, 0};
}

void FigureKinds::add(std::string kind, FigureLook look, Props props) {
  // Registering a name again replaces its look and props. Registering the plain kind's name
  // changes that name only: unknown kinds still get kPlainLook.
  kinds_.insert_or_assign(std::move(kind), Kind{look, std::move(props)});
}

bool FigureKinds::knows(std::string_view kind) const { return kind == kPlainKind || kinds_.contains(kind); }

FigureShape FigureKinds::build(std::string_view kind, std::optional<Color> shirt) const {
  auto it = kinds_.find(kind);
  // The sketch keeps a reference to this look, so the map entry must stay in place until the props
  // have run.
  const FigureLook& look = it == kinds_.end() ? kPlainLook : it->second.look;
  // A shirt override reaches f.shirt only; f.look.shirt still holds the kind's own colour.
  FigureSketch f(look, shirt.value_or(look.shirt));
  legsAndArms(f);
  torsoAndHead(f);
  if (it != kinds_.end() && it->second.props) it->second.props(f);
  FigureShape shape{{}, look.height};
  // Eight pieces result, two for the body and three for each side, even where a mesh is empty.
  shape.pieces.push_back({Limb::Body, false, std::move(f.body)});
  shape.pieces.push_back({Limb::Body, true, std::move(f.shirtBody)});
  const Limb legs[] = {Limb::LegLeft, Limb::LegRight}, arms[] = {Limb::ArmLeft, Limb::ArmRight};
  for (int i = 0; i < 2; ++i) {
    shape.pieces.push_back({legs[i], false, std::move(f.legs[i])});
    shape.pieces.push_back({arms[i], false, std::move(f.arms[i])});
    shape.pieces.push_back({arms[i], true, std::move(f.sleeves[i])});
  }
  return shape;
}

}  // namespace hp
