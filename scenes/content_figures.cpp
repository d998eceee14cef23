// The school's people: the teacher, the student and every NPC, each a build, colours and what it
// carries.
#include <array>
#include <cmath>
#include <string_view>

#include "engine/gfx/figure_kinds.h"
#include "scenes/content.h"

namespace hp::scenes {
namespace {

// One bit per prop, so a kind can carry several at once: the teacher's kRuler | kTie | kGlasses is
// 1 + 2 + 4 = 7. addProps tests each bit on its own.
enum Prop : unsigned {
  kRuler = 1 << 0, kTie = 1 << 1, kGlasses = 1 << 2, kBackpack = 1 << 3, kCap = 1 << 4, kMop = 1 << 5,
  kApron = 1 << 6, kRope = 1 << 7, kSkirt = 1 << 8, kPigtails = 1 << 9, kCan = 1 << 10, kHeadphones = 1 << 11,
};

struct Kind {
  std::string_view name;
  FigureLook look;
  unsigned props;
};

// Keep the count equal to the rows: a spare slot would become a Kind with an empty name, which
// registerFigures would add like the rest.
constexpr std::array<Kind, 6> kKinds{{
    {"teacher", {1.85f, 1.0f, {0.18f, 0.26f, 0.5f, 1}, {0.26f, 0.26f, 0.3f, 1}, {0.92f, 0.74f, 0.6f, 1},
                 {0.45f, 0.42f, 0.4f, 1}, {0.8f, 0.12f, 0.12f, 1}}, kRuler | kTie | kGlasses},
    {"student", {1.42f, 1.22f, {0.95f, 0.5f, 0.12f, 1}, {0.2f, 0.3f, 0.62f, 1}, {0.96f, 0.8f, 0.66f, 1},
                 {0.55f, 0.32f, 0.12f, 1}, {0.8f, 0.15f, 0.15f, 1}}, kBackpack},
    {"wanderer", {1.6f, 1.12f, {0.3f, 0.66f, 0.36f, 1}, {0.32f, 0.3f, 0.28f, 1}, {0.78f, 0.58f, 0.44f, 1},
                  {0.12f, 0.1f, 0.1f, 1}, {0.15f, 0.15f, 0.18f, 1}}, kHeadphones},
    {"mop", {1.75f, 1.0f, {0.36f, 0.46f, 0.56f, 1}, {0.28f, 0.34f, 0.42f, 1}, {0.86f, 0.66f, 0.52f, 1},
             {0.2f, 0.16f, 0.14f, 1}, {0.82f, 0.82f, 0.76f, 1}}, kMop | kApron | kCap},
    {"jump_rope", {1.38f, 1.24f, {0.96f, 0.46f, 0.68f, 1}, {0.52f, 0.2f, 0.5f, 1}, {0.97f, 0.82f, 0.7f, 1},
                   {0.9f, 0.72f, 0.3f, 1}, {0.2f, 0.75f, 0.85f, 1}}, kRope | kSkirt | kPigtails},
    {"soda", {1.46f, 1.2f, {0.86f, 0.18f, 0.18f, 1}, {0.18f, 0.18f, 0.22f, 1}, {0.74f, 0.54f, 0.4f, 1},
              {0.1f, 0.08f, 0.08f, 1}, {0.75f, 0.78f, 0.82f, 1}}, kCan | kCap},
}};

constexpr Color kLens{0.08f, 0.08f, 0.1f, 1};

// A rope held in both hands, swung over the head.
void rope(FigureSketch& f) {
  constexpr int kSegments = 14;
  // Half a turn from hand to hand: point 0 is at x -0.34, y 0.9, point 7 at the top with x 0, y
  // 2.05, and point 14 at x 0.34, y 0.9.
  auto point = [](int i) {
    float a = 3.14159265f * float(i) / kSegments;
    return Vec3{-0.34f * std::cos(a), 0.9f + 1.15f * std::sin(a), -0.08f};
  };
  for (int i = 0; i < kSegments; ++i) addBar(f.body, point(i), point(i + 1), 0.025f, {0.95f, 0.95f, 0.95f, 1});
  // The grips span y 0.77 to 0.91, which takes in the rope's ends at 0.9. They belong to the arms,
  // while the rope belongs to the body.
  for (int i = 0; i < 2; ++i) f.arms[i].addBox({i == 0 ? -0.31f : 0.31f, 0.84f, 0}, {0.05f, 0.14f, 0.05f}, f.look.accent);
}

void addProps(FigureSketch& f, unsigned props) {
  const FigureLook& s = f.look;
  // Head props are placed from these measures and so follow each build's head; props on the body
  // and in the hands use fixed coordinates.
  float top = f.headTop(), r = f.headRadius(), eyeY = f.eyeHeight();
  if (props & kRuler) f.arms[1].addBox({0.31f, 0.9f, 0.28f}, {0.05f, 0.02f, 0.56f}, {0.95f, 0.8f, 0.2f, 1});
  if (props & kTie) f.body.addBox({0, 1.26f, 0.135f}, {0.06f, 0.32f, 0.012f}, s.accent);
  if (props & kGlasses) f.body.addBox({0, eyeY, r * 0.93f + 0.015f}, {0.2f, 0.02f, 0.01f}, kLens);
  if (props & kBackpack) f.body.addBox({0, 1.14f, -0.2f}, {0.36f, 0.44f, 0.14f}, s.accent);
  if (props & kCap) {
    addPrism(f.body, {0, top - 0.03f, 0}, r * 1.1f, 0.08f, 8, s.accent);
    // The brim runs from r - 0.01 to r + 0.13 in front, overlapping the crown so that no gap opens
    // between them.
    f.body.addBox({0, top - 0.01f, r + 0.06f}, {r * 1.6f, 0.02f, 0.14f}, s.accent);
  }
  if (props & kMop) {
    f.arms[1].addBox({0.31f, 0.55f, 0.14f}, {0.04f, 1.2f, 0.04f}, {0.55f, 0.38f, 0.2f, 1});
    f.arms[1].addBox({0.31f, 0.0f, 0.14f}, {0.32f, 0.08f, 0.16f}, s.accent);
  }
  if (props & kApron) f.body.addBox({0, 1.02f, 0.135f}, {0.4f, 0.36f, 0.012f}, s.accent);
  if (props & kSkirt) f.body.addBox({0, 0.78f, 0}, {0.52f, 0.22f, 0.32f}, s.trousers);
  if (props & kPigtails)
    for (float x : {-1.0f, 1.0f}) f.body.addBox({x * (r + 0.05f), top - 0.14f, -0.02f}, {0.08f, 0.16f, 0.08f}, s.hair);
  if (props & kCan) addPrism(f.arms[1], {0.31f, 0.8f, 0.06f}, 0.045f, 0.13f, 6, s.accent);
  if (props & kHeadphones) {
    // The band is two straight bars that meet 0.03 above the top of the head, so both must share
    // that middle point.
    addBar(f.body, {-r - 0.02f, top - 0.1f, 0}, {0, top + 0.03f, 0}, 0.03f, s.accent);
    addBar(f.body, {0, top + 0.03f, 0}, {r + 0.02f, top - 0.1f, 0}, 0.03f, s.accent);
    for (float x : {-1.0f, 1.0f}) f.body.addBox({x * (r + 0.02f), eyeY - 0.02f, 0}, {0.05f, 0.1f, 0.1f}, s.accent);
  }
  if (props & kRope) rope(f);
}

}  // namespace

void registerFigures(Engine& engine) {
  auto& kinds = engine.system<FigureKinds>();
  // The prop bits are captured by value, so the stored function does not depend on the loop
  // variable; the look reaches addProps through the sketch.
  for (const Kind& k : kKinds) kinds.add(std::string(k.name), k.look, [props = k.props](FigureSketch& f) { addProps(f, props); });
}

}  // namespace hp::scenes
