// Whether a trigger and another volume overlap, shape by shape: a static "Door" and a kinematic
// "Mover" at fixed poses, one step, an enter or none. Boxes have Bullet's rounded edges (0.04).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/physics_scene.h"

namespace hp::test {
namespace {

constexpr float kQuarterTurn = 1.5707963f;

Quat turn(Vec3 axis, float angle) { return glm::angleAxis(angle, axis); }
const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

struct Volume {
  enum Kind { kBox, kBall, kCapsule, kQuad, kClosedBox } kind;
  Vec3 size{1};  // a box's size; a ball's radius in x; a capsule's radius in x and height in y; a mesh's size
  Vec3 at{0};
  Quat rotation{1, 0, 0, 0};
};

// A mesh of two triangles (flat in XZ) or of a closed box, `size` across.
void addMesh(GameObject& g, Vec3 size, bool closed, bool trigger) {
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  const Vec3 h = size * 0.5f;
  if (!closed) {
    v = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    idx = {0, 1, 2, 0, 2, 3};
  } else {
    for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    idx = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  }
  auto& m = g.addComponent<MeshCollider>();
  m.setTrigger(trigger);
  ASSERT_TRUE(m.setMesh(v, idx));
}

void build(GameObject& g, const Volume& v, bool trigger) {
  g.transform().setPosition(v.at);
  g.transform().setRotation(v.rotation);
  switch (v.kind) {
    case Volume::kBox:
      addBox(g, v.size, trigger);
      break;
    case Volume::kBall: {
      auto& s = g.addComponent<SphereCollider>();
      s.setRadius(v.size.x);
      s.setTrigger(trigger);
      break;
    }
    case Volume::kCapsule: {
      auto& c = g.addComponent<CapsuleCollider>();
      c.setRadius(v.size.x);
      c.setHeight(v.size.y);
      c.setTrigger(trigger);
      break;
    }
    case Volume::kQuad:
    case Volume::kClosedBox:
      addMesh(g, v.size, v.kind == Volume::kClosedBox, trigger);
      break;
  }
}

struct OverlapCase {
  const char* name;
  Volume door;
  Volume mover;
  bool touching;
  bool moverIsTheTrigger = false;  // a sensor on the mover meets a solid door
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

const Volume kDoorBox{Volume::kBox, {2, 2, 2}};
const Vec3 kCapsule{0.3f, 2, 0};

const OverlapCase kOverlaps[] = {
    // An upright capsule beside the box's face, its edge and, lying, above its top or end on.
    {"CapsuleAtTheFace", kDoorBox, {Volume::kCapsule, kCapsule, {1.25f, 0, 0}}, true},
    {"CapsuleOffTheFace", kDoorBox, {Volume::kCapsule, kCapsule, {1.35f, 0, 0}}, false},
    {"CapsuleAtTheEdge", kDoorBox, {Volume::kCapsule, kCapsule, {1.15f, 0, 1.15f}}, true},
    {"CapsuleOffTheEdge", kDoorBox, {Volume::kCapsule, kCapsule, {1.25f, 0, 1.25f}}, false},
    {"LyingCapsuleOnTop", kDoorBox, {Volume::kCapsule, kCapsule, {0, 1.25f, 0}, turn(kZ, kQuarterTurn)}, true},
    {"LyingCapsuleAboveTheTop", kDoorBox, {Volume::kCapsule, kCapsule, {0, 1.35f, 0}, turn(kZ, kQuarterTurn)}, false},
    {"CapsuleEndIntoTheFace", kDoorBox, {Volume::kCapsule, kCapsule, {1.9f, 0, 0}, turn(kZ, kQuarterTurn)}, true},
    {"CapsuleEndShortOfTheFace", kDoorBox, {Volume::kCapsule, kCapsule, {2.1f, 0, 0}, turn(kZ, kQuarterTurn)}, false},
    {"CapsuleThroughTheBox", kDoorBox, {Volume::kCapsule, {0.1f, 6, 0}, {0.3f, 0, 0.2f}}, true},
    {"CapsuleSlantingPastTheCorner", kDoorBox,
     {Volume::kCapsule, {0.2f, 4, 0}, {1.75f, 0, 1.75f}, turn(glm::normalize(Vec3{1, 0, -1}), 0.6f)}, false},
    // A box turned an eighth about Y reaches 1.41 along X with its corner.
    {"CapsuleAtATurnedBoxsCorner", {Volume::kBox, {2, 2, 2}, {0, 0, 0}, turn(kY, kQuarterTurn / 2)},
     {Volume::kCapsule, kCapsule, {1.6f, 0, 0}}, true},
    {"CapsulePastATurnedBoxsCorner", {Volume::kBox, {2, 2, 2}, {0, 0, 0}, turn(kY, kQuarterTurn / 2)},
     {Volume::kCapsule, kCapsule, {1.75f, 0, 0}}, false},
    // Box against box: faces, a turned corner, and the rounded edges of two boxes set corner to corner.
    {"BoxesFaceToFace", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.45f, 0, 0}}, true},
    {"BoxesApart", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.55f, 0, 0}}, false},
    {"TurnedBoxCornerIn", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.6f, 0, 0}, turn(kY, kQuarterTurn / 2)}, true},
    {"TurnedBoxFaceOnTheEdge", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.25f, 1.25f, 0}, turn(kZ, kQuarterTurn / 2)}, true},
    {"TurnedBoxFaceOffTheEdge", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.55f, 1.55f, 0}, turn(kZ, kQuarterTurn / 2)}, false},
    {"BoxEdgesMeeting", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.47f, 1.47f, 0}}, true},
    {"BoxEdgesRoundedApart", kDoorBox, {Volume::kBox, {1, 1, 1}, {1.49f, 1.49f, 0}}, false},
    // Capsule against capsule, side by side and crossed; a ball against a lying capsule.
    {"CapsulesSideBySide", {Volume::kCapsule, {0.5f, 2, 0}}, {Volume::kCapsule, kCapsule, {0.7f, 0, 0}, turn(kX, kQuarterTurn)}, true},
    {"CapsulesApart", {Volume::kCapsule, {0.5f, 2, 0}}, {Volume::kCapsule, kCapsule, {0.9f, 0, 0}, turn(kX, kQuarterTurn)}, false},
    {"CapsuleCrossingAboveTheOthersEnd", {Volume::kCapsule, {0.5f, 2, 0}},
     {Volume::kCapsule, kCapsule, {0, 1.2f, 0}, turn(kZ, kQuarterTurn)}, true},
    {"CapsuleCrossingClearOfTheOthersEnd", {Volume::kCapsule, {0.5f, 2, 0}},
     {Volume::kCapsule, kCapsule, {0, 1.35f, 0}, turn(kZ, kQuarterTurn)}, false},
    {"BallOnALyingCapsule", {Volume::kBall, {1, 0, 0}}, {Volume::kCapsule, kCapsule, {0.5f, 1.25f, 0}, turn(kZ, kQuarterTurn)}, true},
    {"BallUnderALyingCapsule", {Volume::kBall, {1, 0, 0}}, {Volume::kCapsule, kCapsule, {0.5f, 1.35f, 0}, turn(kZ, kQuarterTurn)}, false},
    // Meshes: a flat quad crossed or not, and a closed box that only notices what crosses its faces.
    {"BallThroughAQuad", {Volume::kQuad, {4, 0, 4}}, {Volume::kBall, {0.4f, 0, 0}, {0.5f, 0.3f, 0}}, true},
    {"BallAboveAQuad", {Volume::kQuad, {4, 0, 4}}, {Volume::kBall, {0.4f, 0, 0}, {0.5f, 0.5f, 0}}, false},
    {"TurnedBoxCornerThroughAQuad", {Volume::kQuad, {4, 0, 4}},
     {Volume::kBox, {1, 1, 1}, {0, 0.6f, 0}, turn(kX, kQuarterTurn / 2)}, true},
    {"BoxAboveAQuad", {Volume::kQuad, {4, 0, 4}}, {Volume::kBox, {1, 1, 1}, {0, 0.65f, 0}}, false},
    {"BallAcrossAClosedMeshsFace", {Volume::kClosedBox, {2, 2, 2}}, {Volume::kBall, {0.3f, 0, 0}, {0.9f, 0, 0}}, true},
    {"BallWhollyInsideAClosedMesh", {Volume::kClosedBox, {2, 2, 2}}, {Volume::kBall, {0.3f, 0, 0}, {0.2f, 0, 0}}, false},
    // A sensor on the mover meets a solid mesh and a solid box.
    {"SensorThroughASolidQuad", {Volume::kQuad, {4, 0, 4}}, {Volume::kBall, {0.4f, 0, 0}, {0.5f, 0.3f, 0}}, true, true},
    {"SensorCapsuleAtASolidBox", kDoorBox, {Volume::kCapsule, kCapsule, {1.25f, 0, 0}}, true, true},
    {"SensorCapsuleOffASolidBox", kDoorBox, {Volume::kCapsule, kCapsule, {1.35f, 0, 0}}, false, true},
};

class TriggerOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(TriggerOverlap, EntersExactlyWhenTheVolumesOverlap) {
  const OverlapCase& c = GetParam();
  std::vector<std::string> log;
  auto e = makeEngine();
  GameObject& door = object(*e, "Door", {0, 0, 0}, "Door");
  build(door, c.door, !c.moverIsTheTrigger);
  GameObject& mover = object(*e, "Mover", {0, 0, 0}, "Mover");
  build(mover, c.mover, c.moverIsTheTrigger);
  addBody(mover, true);
  door.addComponent<ContactLog>(log);
  step(*e, 2);
  EXPECT_EQ(log, c.touching ? std::vector<std::string>{"Door.enter(Mover)"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerOverlap, ::testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.name); });

// A static trigger carried by code (as a zone that follows someone without a body) onto a body that
// stands still, away again, then back after a wall came and went beside the body.
TEST(MovedStaticTrigger, EntersAndExitsABodyThatStandsStill) {
  std::vector<std::string> log;
  auto e = makeEngine();
  GameObject& zone = object(*e, "Zone", {-6, 0, 0}, "Zone");
  addBox(zone, {1, 1, 1}, true);
  zone.addComponent<ContactLog>(log);
  GameObject& body = object(*e, "Still", {0, 0, 0}, "Still");
  addBox(body, {1, 1, 1});
  addBody(body, true);
  step(*e, 2);
  const auto carry = [&](float x) {
    zone.transform().setPosition({x, 0, 0});
    step(*e);
  };
  carry(-3);
  carry(0.5f);
  EXPECT_EQ(log, std::vector<std::string>{"Zone.enter(Still)"});
  carry(6);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone.enter(Still)", "Zone.exit(Still)"}));
  GameObject& wall = object(*e, "Wall", {1.5f, 0, 0}, "Wall");
  addBox(wall, {1, 1, 1});
  step(*e);
  e->destroy(wall);
  step(*e);
  carry(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone.enter(Still)", "Zone.exit(Still)", "Zone.enter(Still)"}));
}

}  // namespace
}  // namespace hp::test
