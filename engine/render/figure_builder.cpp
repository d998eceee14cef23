/*
 * Turns a kind name into a figure: a style row is looked up, a Builder fills separate meshes for
 * the body and the limbs, and buildFigure hands them out as pieces tagged with their limb. The
 * geometry is a standing pose in build units, facing +z with the left side at negative x.
 * limbPivot and limbAngle say where and how far a piece turns, so a part must be built into the
 * mesh of the limb it should move with.
 */
#include "engine/render/figure_builder.h"

#include <array>
#include <cmath>

namespace hp::render {
namespace {

// Bits that combine in Style::extras, so each must stay a distinct power of two: the teacher's
// kRuler | kTie | kGlasses is 1 + 2 + 4 = 7.
enum Extra : unsigned {
  kRuler = 1 << 0, kTie = 1 << 1, kGlasses = 1 << 2, kBackpack = 1 << 3, kCap = 1 << 4, kMop = 1 << 5,
  kApron = 1 << 6, kRope = 1 << 7, kSkirt = 1 << 8, kPigtails = 1 << 9, kCan = 1 << 10, kHeadphones = 1 << 11,
};

struct Style {
  std::string_view kind;
  float height;
  float headScale;  // children read as children by their larger heads
  Color shirt, trousers, skin, hair, accent;
  unsigned extras;
};

constexpr Color kShoes{0.12f, 0.1f, 0.1f, 1};
constexpr Color kEyes{0.08f, 0.08f, 0.1f, 1};

// The first entry is the plain person used for unknown kinds.
constexpr std::array<Style, 7> kStyles{{
    {"person", 1.7f, 1.0f, {0.6f, 0.6f, 0.62f, 1}, {0.3f, 0.3f, 0.34f, 1}, {0.93f, 0.76f, 0.62f, 1},
     {0.3f, 0.2f, 0.12f, 1}, {0.5f, 0.5f, 0.5f, 1}, 0},
    {"teacher", 1.85f, 1.0f, {0.18f, 0.26f, 0.5f, 1}, {0.26f, 0.26f, 0.3f, 1}, {0.92f, 0.74f, 0.6f, 1},
     {0.45f, 0.42f, 0.4f, 1}, {0.8f, 0.12f, 0.12f, 1}, kRuler | kTie | kGlasses},
    {"student", 1.42f, 1.22f, {0.95f, 0.5f, 0.12f, 1}, {0.2f, 0.3f, 0.62f, 1}, {0.96f, 0.8f, 0.66f, 1},
     {0.55f, 0.32f, 0.12f, 1}, {0.8f, 0.15f, 0.15f, 1}, kBackpack},
    {"wanderer", 1.6f, 1.12f, {0.3f, 0.66f, 0.36f, 1}, {0.32f, 0.3f, 0.28f, 1}, {0.78f, 0.58f, 0.44f, 1},
     {0.12f, 0.1f, 0.1f, 1}, {0.15f, 0.15f, 0.18f, 1}, kHeadphones},
    {"mop", 1.75f, 1.0f, {0.36f, 0.46f, 0.56f, 1}, {0.28f, 0.34f, 0.42f, 1}, {0.86f, 0.66f, 0.52f, 1},
     {0.2f, 0.16f, 0.14f, 1}, {0.82f, 0.82f, 0.76f, 1}, kMop | kApron | kCap},
    {"jump_rope", 1.38f, 1.24f, {0.96f, 0.46f, 0.68f, 1}, {0.52f, 0.2f, 0.5f, 1}, {0.97f, 0.82f, 0.7f, 1},
     {0.9f, 0.72f, 0.3f, 1}, {0.2f, 0.75f, 0.85f, 1}, kRope | kSkirt | kPigtails},
    {"soda", 1.46f, 1.2f, {0.86f, 0.18f, 0.18f, 1}, {0.18f, 0.18f, 0.22f, 1}, {0.74f, 0.54f, 0.4f, 1},
     {0.1f, 0.08f, 0.08f, 1}, {0.75f, 0.78f, 0.82f, 1}, kCan | kCap},
}};

const Style& styleOf(std::string_view kind) {
  for (const Style& s : kStyles)
    if (s.kind == kind) return s;
  return kStyles[0];
}

// The joints must match the boxes in legsAndArms: a leg centred at y 0.48 and 0.74 tall ends at
// 0.85, the hip height.
constexpr Vec3 kHipLeft{-0.11f, 0.85f, 0}, kShoulderLeft{-0.31f, 1.4f, 0};

// A vertical prism with flat-shaded sides, standing on `base`.
void addPrism(Mesh& m, Vec3 base, float radius, float height, int sides, Color color) {
  // Corner i of the ring, starting at +z and turning toward +x; i = sides comes back round to the
  // first corner.
  auto ring = [&](int i, float y) {
    float a = 6.2831853f * float(i) / float(sides);
    return base + Vec3{radius * std::sin(a), y, radius * std::cos(a)};
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 a = ring(i, 0), b = ring(i + 1, 0), c = ring(i + 1, height), d = ring(i, height);
    m.addQuad(a, b, c, d, color);
    Vec3 outward = glm::normalize(Vec3{a.x + b.x, 0, a.z + b.z} * 0.5f - Vec3{base.x, 0, base.z});
    // The quad's four normals are the last ones in the list; all get the same horizontal direction
    // so the side shades flat.
    for (int k = 1; k <= 4; ++k) m.normals[m.normals.size() - std::size_t(k)] = outward;
  }
  for (float y : {0.0f, height}) {  // caps as fans around their centre
    // The caps need vertices of their own because their normals differ from the sides'. With 8
    // sides a cap adds 9 vertices and 8 triangles, the last one wrapping from corner 7 to corner
    // 0. The height must be positive for the top normal to point up.
    auto centre = unsigned(m.positions.size());
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    m.positions.push_back(base + Vec3{0, y, 0});
    for (int i = 0; i < sides; ++i) m.positions.push_back(ring(i, y));
    for (int i = 0; i <= sides; ++i) {
      m.normals.push_back(n);
      m.colors.push_back(color);
    }
    for (int i = 0; i < sides; ++i)
      for (unsigned k : {centre, centre + 1 + unsigned(i), centre + 1 + unsigned((i + 1) % sides)}) m.indices.push_back(k);
  }
}

// A square bar of `thickness` from a to b.
void addBar(Mesh& m, Vec3 a, Vec3 b, float thickness, Color color) {
  // The two ends must differ, or normalizing the zero vector gives no usable direction.
  Vec3 axis = glm::normalize(b - a);
  // A near-vertical bar is crossed with x instead of y, because the cross product of almost
  // parallel vectors shrinks toward zero. side and up are each half the thickness long, so their
  // sums are the square's corners.
  Vec3 side = glm::normalize(glm::cross(axis, std::abs(axis.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0})) * thickness * 0.5f;
  Vec3 up = glm::normalize(glm::cross(side, axis)) * thickness * 0.5f;
  Vec3 c[4] = {-side - up, side - up, side + up, -side + up};
  for (int i = 0; i < 4; ++i) {
    Vec3 p = c[i], q = c[(i + 1) % 4];
    m.addQuad(a + p, a + q, b + q, b + p, color);
    Vec3 outward = glm::normalize(p + q);
    for (int k = 1; k <= 4; ++k) m.normals[m.normals.size() - std::size_t(k)] = outward;
  }
}

// Holds the meshes of one figure while it is built. Shirt parts go into shirtBody and sleeves,
// apart from the rest, because buildFigure marks those pieces as painted. The style is held by
// reference, so it must outlive the builder.
struct Builder {
  Builder(const Style& style, Color shirtColor) : s(style), shirt(shirtColor) {}
  const Style& s;
  Color shirt;
  Mesh body, shirtBody, legs[2], arms[2], sleeves[2];

  float headBase() const { return 1.5f; }
  float headHeight() const { return 0.28f * s.headScale; }
  float headRadius() const { return 0.15f * s.headScale; }

  void legsAndArms() {
    for (int i = 0; i < 2; ++i) {
      float side = i == 0 ? -1.0f : 1.0f;
      legs[i].addBox({side * 0.11f, 0.48f, 0}, {0.16f, 0.74f, 0.18f}, s.trousers);
      legs[i].addBox({side * 0.11f, 0.05f, 0.03f}, {0.17f, 0.1f, 0.26f}, kShoes);
      sleeves[i].addBox({side * 0.31f, 1.2f, 0}, {0.12f, 0.44f, 0.14f}, shirt);
      arms[i].addBox({side * 0.31f, 0.92f, 0}, {0.1f, 0.13f, 0.11f}, s.skin);
    }
  }

  void torsoAndHead() {
    shirtBody.addBox({0, 1.16f, 0}, {0.48f, 0.62f, 0.26f}, shirt);
    body.addBox({0, 0.88f, 0}, {0.44f, 0.1f, 0.24f}, s.trousers);
    body.addBox({0, 1.5f, 0}, {0.1f, 0.06f, 0.1f}, s.skin);
    Vec3 head{0, headBase(), 0};
    addPrism(body, head, headRadius(), headHeight(), 8, s.skin);
    addPrism(body, head + Vec3{0, headHeight() - 0.04f, -0.01f}, headRadius() * 1.08f, 0.08f, 8, s.hair);
    body.addBox(head + Vec3{0, headHeight() * 0.55f, -headRadius() * 0.75f}, {headRadius() * 1.9f, headHeight() * 0.8f, 0.08f},
                s.hair);
    float eyeY = headBase() + headHeight() * 0.58f, front = headRadius() * 0.93f;
    for (float x : {-0.055f, 0.055f}) body.addBox({x * s.headScale, eyeY, front}, {0.04f, 0.045f, 0.02f}, kEyes);
  }

  // Ruler, mop and can go into arms[1], so they follow the right arm, the one limbAngle can raise.
  // The other extras stay with the body, except for the rope's grips.
  void extras() {
    // eyeY repeats the formula in torsoAndHead and must change with it, or glasses and headphones
    // drift from the eyes.
    float top = headBase() + headHeight(), r = headRadius(), eyeY = headBase() + headHeight() * 0.58f;
    if (s.extras & kRuler) arms[1].addBox({0.31f, 0.9f, 0.28f}, {0.05f, 0.02f, 0.56f}, {0.95f, 0.8f, 0.2f, 1});
    if (s.extras & kTie) body.addBox({0, 1.26f, 0.135f}, {0.06f, 0.32f, 0.012f}, s.accent);
    if (s.extras & kGlasses) body.addBox({0, eyeY, r * 0.93f + 0.015f}, {0.2f, 0.02f, 0.01f}, kEyes);
    if (s.extras & kBackpack) body.addBox({0, 1.14f, -0.2f}, {0.36f, 0.44f, 0.14f}, s.accent);
    if (s.extras & kCap) {
      addPrism(body, {0, top - 0.03f, 0}, r * 1.1f, 0.08f, 8, s.accent);
      body.addBox({0, top - 0.01f, r + 0.06f}, {r * 1.6f, 0.02f, 0.14f}, s.accent);
    }
    if (s.extras & kMop) {
      arms[1].addBox({0.31f, 0.55f, 0.14f}, {0.04f, 1.2f, 0.04f}, {0.55f, 0.38f, 0.2f, 1});
      arms[1].addBox({0.31f, 0.0f, 0.14f}, {0.32f, 0.08f, 0.16f}, s.accent);
    }
    if (s.extras & kApron) body.addBox({0, 1.02f, 0.135f}, {0.4f, 0.36f, 0.012f}, s.accent);
    if (s.extras & kSkirt) body.addBox({0, 0.78f, 0}, {0.52f, 0.22f, 0.32f}, s.trousers);
    if (s.extras & kPigtails)
      for (float x : {-1.0f, 1.0f}) body.addBox({x * (r + 0.05f), top - 0.14f, -0.02f}, {0.08f, 0.16f, 0.08f}, s.hair);
    if (s.extras & kCan) addPrism(arms[1], {0.31f, 0.8f, 0.06f}, 0.045f, 0.13f, 6, s.accent);
    if (s.extras & kHeadphones) {
      addBar(body, {-r - 0.02f, top - 0.1f, 0}, {0, top + 0.03f, 0}, 0.03f, s.accent);
      addBar(body, {0, top + 0.03f, 0}, {r + 0.02f, top - 0.1f, 0}, 0.03f, s.accent);
      for (float x : {-1.0f, 1.0f}) body.addBox({x * (r + 0.02f), eyeY - 0.02f, 0}, {0.05f, 0.1f, 0.1f}, s.accent);
    }
    if (s.extras & kRope) rope();
  }

  // A rope held in both hands, swung over the head.
  void rope() {
    constexpr int kSegments = 14;
    // Half an ellipse: i = 0 is at x -0.34, y 0.9, i = 7 is the top at y 2.05, and i = 14 is at x
    // 0.34, y 0.9. The rope belongs to the body, so it does not swing with the arms, while the
    // grips do.
    auto point = [](int i) {
      float a = 3.14159265f * float(i) / kSegments;
      return Vec3{-0.34f * std::cos(a), 0.9f + 1.15f * std::sin(a), -0.08f};
    };
    for (int i = 0; i < kSegments; ++i) addBar(body, point(i), point(i + 1), 0.025f, {0.95f, 0.95f, 0.95f, 1});
    for (int i = 0; i < 2; ++i) arms[i].addBox({i == 0 ? -0.31f : 0.31f, 0.84f, 0}, {0.05f, 0.14f, 0.05f}, s.accent);
  }
};

}  // namespace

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

// The legs swing in opposite directions and an arm goes against the leg on its side: swing 1 with
// raise 0 gives left leg 32, right leg -32, left arm -24, right arm 24.
float limbAngle(Limb limb, float swing, float raise, float clock) {
  switch (limb) {
    case Limb::LegLeft: return kLegSwing * swing;
    case Limb::LegRight: return -kLegSwing * swing;
    case Limb::ArmLeft: return -kArmSwing * swing;
    case Limb::ArmRight: {
      const float walking = kArmSwing * swing, overhead = kPropRaised + kPropWave * std::sin(clock * kPropWaveRate);
      // Blends the two poses by raise: with swing 1, raise 0.5 and clock 0 it is 24 * 0.5 - 150 *
      // 0.5 = -63 degrees.
      return walking * (1 - raise) + overhead * raise;
    }
    case Limb::Body: break;
  }
  return 0;
}

// An unknown kind gets the fallback entry, whose name differs from it, so the comparison fails;
// "person" itself counts as known.
bool knownFigureKind(std::string_view kind) { return styleOf(kind).kind == kind; }

FigureShape buildFigure(std::string_view kind, std::optional<Color> shirt) {
  const Style& s = styleOf(kind);
  Builder b(s, shirt.value_or(s.shirt));
  b.legsAndArms();
  b.torsoAndHead();
  b.extras();
  FigureShape f{{}, s.height};
  // The meshes are moved out, so b must not be used for them afterwards. The result has 8 pieces:
  // two for the body, then a leg, an arm and a sleeve for each side.
  f.pieces.push_back({Limb::Body, false, std::move(b.body)});
  f.pieces.push_back({Limb::Body, true, std::move(b.shirtBody)});
  const Limb legs[] = {Limb::LegLeft, Limb::LegRight}, arms[] = {Limb::ArmLeft, Limb::ArmRight};
  for (int i = 0; i < 2; ++i) {
    f.pieces.push_back({legs[i], false, std::move(b.legs[i])});
    f.pieces.push_back({arms[i], false, std::move(b.arms[i])});
    f.pieces.push_back({arms[i], true, std::move(b.sleeves[i])});
  }
  return f;
}

}  // namespace hp::render
