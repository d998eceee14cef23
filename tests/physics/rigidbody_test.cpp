// Rigid bodies: velocity set by code, walls, gravity, drag, constraints, kinematic following, and
// code moving a body's transform directly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/physics/physics_scene.h"

namespace hp::test {
namespace {

// A wall across the X axis whose near face is at x = 4.9.
GameObject& wallAt5(Engine& e) {
  // No Rigidbody is added, so the wall is static and a collision with it reports a null rigidbody.
  GameObject& wall = object(e, "Wall", {5, 0, 0}, "Wall");
  addBox(wall, {0.2f, 4, 4});
  return wall;
}

// The teacher's kind of body: a capsule that does not fall or turn, pushed by a velocity set once.
// With `feet`, the object's origin is at the bottom of the capsule, which then sits at `at` all the same.
Rigidbody& teacher(Engine& e, Vec3 at = {0, 0, 0}, bool feet = false) {
  // With feet, the origin goes down by 1 and the capsule's centre up by 1, so the two cancel out
  // and the volume stays centred on `at`. This works because half the default capsule height is 1.
  GameObject& g = object(e, "Teacher", at - Vec3(0, feet ? 1 : 0, 0), "Teacher");
  auto& capsule = g.addComponent<CapsuleCollider>();
  capsule.setRadius(0.3f);
  if (feet) capsule.setCenter({0, 1, 0});
  auto& rb = addBody(g, false);
  // Without this an off-centre contact could tip the capsule, and its position would no longer
  // follow from its velocity alone.
  rb.setFreezeRotation(true);
  return rb;
}

// Speed, and whether the object's origin is at the capsule's feet rather than its centre.
class WallStop : public ::testing::TestWithParam<std::tuple<float, bool>> {};

TEST_P(WallStop, ABodyWithASetVelocityStopsAtTheWallAndReportsTheHit) {
  const auto [speed, feet] = GetParam();
  std::vector<std::string> log;
  auto e = makeEngine();
  wallAt5(*e);
  Rigidbody& rb = teacher(*e, {0, 0, 0}, feet);
  auto& contacts = rb.gameObject().addComponent<ContactLog>(log);
  rb.setVelocity({speed, 0, 0});
  // Three seconds, enough for the slowest case: at 2 m/s the 4.6 units to contact take 2.3 s. At
  // 40 m/s the body covers 0.8 per step, four times the wall's thickness.
  step(*e, 150);

  const float x = rb.transform().position().x;
  EXPECT_LE(x, 4.9f - 0.3f + 0.02f) << "it did not pass into or through the wall";
  EXPECT_GE(x, 4.9f - 0.3f - 0.05f) << "it went all the way to the wall";
  EXPECT_NEAR(rb.velocity().x, 0, 0.05f);
  // One entry only: resting against the wall for the remaining steps must neither repeat the hit
  // nor report a leave.
  EXPECT_EQ(log, (std::vector<std::string>{"Teacher.hit(Wall)"}));
  const Collision& hit = contacts.lastEnter;
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  EXPECT_EQ(hit.rigidbody, nullptr);
  // This is the velocity from before the contact was resolved, since the body itself has already
  // been stopped.
  EXPECT_NEAR(hit.relativeVelocity.x, speed, 0.01f * speed);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.x, -1, 1e-3f) << "the normal points from the wall towards the teacher";

  // Ten steps at 2 m/s back off by 0.4, enough to end the contact once.
  rb.setVelocity({-2, 0, 0});
  step(*e, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"Teacher.hit(Wall)", "Teacher.leave(Wall)"}));
}

// From a walking pace to a speed that crosses the wall's thickness in one step.
INSTANTIATE_TEST_SUITE_P(Speeds, WallStop, ::testing::Combine(::testing::Values(2.0f, 8.0f, 40.0f), ::testing::Bool()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // speed is cast to int to drop the decimal point: Speed2Centred,
                           // Speed40OriginAtFeet.
                           return "Speed" + std::to_string(int(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "OriginAtFeet" : "Centred");
                         });

TEST(Rigidbody, BothSidesOfACollisionBetweenTwoBodiesHearItWithOppositeViews) {
  std::vector<std::string> log;
  auto e = makeEngine();
  Rigidbody& a = teacher(*e, {0, 0, 0});
  Rigidbody& b = teacher(*e, {3, 0, 0});
  // The helper names and tags both bodies "Teacher"; the log reads name and tag at the time of
  // each call, so these must differ before the bodies meet.
  b.gameObject().setName("Other");
  b.gameObject().setTag("Student");
  auto& la = a.gameObject().addComponent<ContactLog>(log);
  auto& lb = b.gameObject().addComponent<ContactLog>(log);
  a.setVelocity({4, 0, 0});
  // The gap is 3 - 2 * 0.3 = 2.4, which takes 0.6 s or about 30 steps at 4 m/s. The rest shows
  // that they stay in contact, as no leave is logged.
  step(*e, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"Teacher.hit(Student)", "Other.hit(Teacher)"}));
  EXPECT_EQ(la.lastEnter.rigidbody, &b);
  EXPECT_EQ(lb.lastEnter.rigidbody, &a);
  // Each side sees its own velocity minus the other's: 4 - 0 for the first and 0 - 4 for the
  // second. Normals likewise point from the other body towards the listener.
  EXPECT_NEAR(la.lastEnter.relativeVelocity.x, 4, 0.05f);
  EXPECT_NEAR(lb.lastEnter.relativeVelocity.x, -4, 0.05f);
  ASSERT_FALSE(la.lastEnter.contacts.empty());
  ASSERT_FALSE(lb.lastEnter.contacts.empty());
  EXPECT_LT(la.lastEnter.contacts[0].normal.x, -0.99f);
  EXPECT_GT(lb.lastEnter.contacts[0].normal.x, 0.99f);
  EXPECT_GT(b.transform().position().x, 3.1f) << "the struck body was pushed on";
}

TEST(Rigidbody, FallsUnderGravityAndRestsOnATriangleFloor) {
  auto e = makeEngine();
  GameObject& floor = object(*e, "Floor", {0, 0, 0});
  floor.addComponent<MeshCollider>().setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                             {0, 2, 1, 0, 3, 2});
  GameObject& crate = object(*e, "Crate", {0, 3, 0});
  addBox(crate, {1, 1, 1});
  addBody(crate, false, true);
  GameObject& balloon = object(*e, "Balloon", {2, 3, 0});
  addBox(balloon, {1, 1, 1});
  addBody(balloon, false, false);

  step(*e, 20);  // each step adds g * dt to the speed, then moves: a drop of g * dt^2 * n (n + 1) / 2
  const float dt = e->time().fixedDeltaTime;
  // After 20 steps the drop is 9.81 * 0.0004 * 210, about 0.82, so the crate is still well clear
  // of the floor and the free-fall formula applies.
  EXPECT_NEAR(crate.transform().position().y, 3 - 9.81f * dt * dt * 20 * 21 / 2, 1e-3f);
  step(*e, 100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(balloon.transform().position().y, 3);
}

TEST(Rigidbody, DragSlowsByOneOverOnePlusDragTimesStep) {
  auto e = makeEngine();
  Rigidbody& rb = teacher(*e);
  rb.setDrag(2);
  rb.setVelocity({5, 0, 0});
  step(*e, 25);
  const float dt = e->time().fixedDeltaTime;
  // With dt = 0.02 the factor is 1 / 1.04 per step, leaving about 1.876 after 25. Multiplying by 1
  // - 0.04 instead would leave about 1.80, far outside the tolerance.
  EXPECT_NEAR(rb.velocity().x, 5 * std::pow(1 / (1 + 2 * dt), 25), 1e-3f);
}

// The expectation vectors are flags for each axis, not amounts; the test turns them into a
// distance or a zero check.
struct ConstraintCase {
  const char* name;
  std::uint32_t freeze;
  Vec3 velocity, angularVelocity;
  Vec3 expectMoved;   // 1 where the position may change, 0 where it must not
  Vec3 expectTurned;  // the same for the angular velocity that remains
};
void PrintTo(const ConstraintCase& c, std::ostream* os) { *os << c.name; }

const ConstraintCase kConstraints[] = {
    {"FreezePositionY", Freeze::PositionY, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {"FreezePositionXZ", Freeze::PositionX | Freeze::PositionZ, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    {"FreezeRotation", Freeze::Rotation, {0, 0, 0}, {2, 3, 4}, {0, 0, 0}, {0, 0, 0}},
    {"FreezeRotationY", Freeze::RotationY, {0, 0, 0}, {2, 3, 0}, {0, 0, 0}, {1, 0, 0}},
};

class Constraints : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(Constraints, FrozenAxesNeitherMoveNorTurn) {
  const auto& c = GetParam();
  auto e = makeEngine();
  GameObject& g = object(*e, "Body", {0, 0, 0});
  addBox(g, {1, 1, 1});
  auto& rb = addBody(g, false);
  rb.setConstraints(c.freeze);
  rb.setVelocity(c.velocity);
  rb.setAngularVelocity(c.angularVelocity);
  step(*e, 10);
  const Vec3 p = g.transform().position();
  for (int i = 0; i < 3; ++i) {
    // Ten steps of 0.02 s at speed 1 move a free axis by 0.2.
    EXPECT_NEAR(p[i], c.expectMoved[i] * 0.2f, 1e-4f) << "axis " << i;
    // A frozen axis must read exactly zero; a free one need only still be turning.
    EXPECT_EQ(rb.angularVelocity()[i] != 0, c.expectTurned[i] != 0) << "axis " << i;
  }
  // Compares with the full mask because FreezeRotationY shares a bit with it, yet may still turn
  // about X.
  if ((c.freeze & Freeze::Rotation) == Freeze::Rotation) {
    EXPECT_EQ(g.transform().rotation(), Quat(1, 0, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Freezes, Constraints, ::testing::ValuesIn(kConstraints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rigidbody, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  auto e = makeEngine();
  GameObject& mop = object(*e, "Mop", {0, 0, 0});
  addBox(mop, {1, 1, 1});
  auto& rb = addBody(mop, true);
  GameObject& crate = object(*e, "Crate", {1.2f, 0, 0});
  addBox(crate, {0.5f, 0.5f, 0.5f});
  addBody(crate, false);
  // The body's velocity is derived from its change of pose in each step: 0.04 / 0.02 = 2 m/s.
  // Moving the mop the whole way in one go would give a different velocity.
  for (int i = 1; i <= 25; ++i) {
    mop.transform().setPosition({0.04f * i, 0, 0});
    step(*e);
  }
  EXPECT_FLOAT_EQ(mop.transform().position().x, 1.0f) << "a kinematic body is never written back";
  EXPECT_NEAR(rb.velocity().x, 2, 0.01f) << "its velocity comes from how it was moved";
  EXPECT_GT(crate.transform().position().x, 1.45f) << "the crate was pushed ahead";
}

TEST(Rigidbody, CodeMovingTheTransformMovesTheBodyAndKeepsItsVelocity) {
  auto e = makeEngine();
  Rigidbody& rb = teacher(*e);
  rb.setVelocity({1, 0, 0});
  step(*e, 5);
  rb.transform().setPosition({10, 0, 10});
  step(*e, 5);
  // The jump replaces the position only: five more steps at 1 m/s add 0.1 to the new x. Had the
  // jump been taken as motion, the velocity would be hundreds of units per second.
  EXPECT_NEAR(rb.transform().position().x, 10.1f, 1e-4f);
  EXPECT_NEAR(rb.transform().position().z, 10, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST(Rigidbody, ABodyCarriedByAMovingParentGoesWithIt) {
  auto e = makeEngine();
  GameObject& carrier = object(*e, "Carrier", {0, 0, 0});
  Rigidbody& rb = teacher(*e, {0, 0, 1});
  // The world pose is kept by default, so the body stays at z = 1 and then follows the carrier's
  // x.
  rb.transform().setParent(&carrier.transform());
  for (int i = 1; i <= 10; ++i) {
    carrier.transform().setPosition({0.1f * i, 0, 0});
    step(*e);
  }
  EXPECT_NEAR(rb.transform().position().x, 1, 1e-4f);
  EXPECT_NEAR(rb.transform().position().z, 1, 1e-4f);
  rb.transform().setParent(nullptr);
  step(*e, 5);
  // Being carried at 0.1 per step, or 5 m/s, must not leave the body with a velocity; otherwise it
  // would drift about 0.5 here.
  EXPECT_NEAR(rb.transform().position().x, 1, 1e-4f) << "let go, it stays where it was left";
}

TEST(Rigidbody, FrictionDecidesWhetherASlidingBodyKeepsItsSpeed) {
  for (float friction : {0.0f, 0.5f}) {
    SCOPED_TRACE(friction);
    auto e = makeEngine();
    GameObject& floor = object(*e, "Floor", {0, -0.5f, 0});
    addBox(floor, {100, 1, 100}).setFriction(friction);
    GameObject& g = object(*e, "Slider", {0, 0.5f, 0});
    addBox(g, {1, 1, 1}).setFriction(friction);
    auto& rb = addBody(g, false, true);
    rb.setFreezeRotation(true);
    // Lets the slider settle on the floor first, so that friction acts from the moment the
    // velocity is set.
    step(*e, 5);
    rb.setVelocity({3, 0, 0});
    // The two frictions multiply to 0.25, and 0.25 * 9.81 gives the 2.45. From 3 m/s the slider
    // stops after about 1.2 s, inside the 2 s run.
    step(*e, 100);  // at 0.5 * 0.5 the floor takes 2.45 m/s each second
    EXPECT_NEAR(rb.velocity().x, friction == 0 ? 3 : 0, 0.01f);
  }
}

TEST(Rigidbody, DisablingTheBodyLeavesItsCollidersStaticWhereTheyAre) {
  auto e = makeEngine();
  GameObject& g = object(*e, "Crate", {0, 5, 0});
  addBox(g, {1, 1, 1});
  auto& rb = addBody(g, false, true);
  step(*e, 10);
  const float y = g.transform().position().y;
  rb.setEnabled(false);
  step(*e, 10);
  // Exact equality is meant: with the body disabled nothing may write to the transform, although
  // gravity was pulling it just before.
  EXPECT_EQ(g.transform().position().y, y);
  auto hit = physics(*e).raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), &g);
  // The collider stays in the world and can be hit, but no longer belongs to a body.
  EXPECT_EQ(hit->collider->attachedRigidbody(), nullptr);
  rb.setEnabled(true);
  step(*e, 10);
  EXPECT_LT(g.transform().position().y, y) << "enabled again, it falls on";
}

TEST(Rigidbody, BadSettingsAreRefusedWithOneLineAndTheOldValueKept) {
  auto e = makeEngine();
  Rigidbody& rb = teacher(*e);
  rb.setVelocity({1, 0, 0});
  const auto mark = Log::get().mark();
  rb.setMass(-1);
  rb.setDrag(std::nanf(""));
  // A single NaN component refuses the whole vector, so the earlier velocity (1, 0, 0) must
  // survive.
  rb.setVelocity({std::nanf(""), 0, 0});
  EXPECT_EQ(rb.mass(), 1);
  EXPECT_EQ(rb.drag(), 0);
  EXPECT_EQ(rb.velocity(), Vec3(1, 0, 0));
  const auto lines = Log::get().since(mark);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Rigidbody on 'Teacher': mass must be positive, got -1");
  for (const auto& l : lines) EXPECT_EQ(l.level, LogLevel::Error);
}

}  // namespace
}  // namespace hp::test

namespace hp::test {
namespace {

TEST(Rigidbody, ANonFinitePoseIsReportedOnceAndTheLastGoodOneKept) {
  auto e = makeEngine();
  GameObject& wall = object(*e, "Wall", {0, 0, 5});
  addBox(wall, {1, 1, 1});
  Rigidbody& rb = teacher(*e);
  rb.setVelocity({1, 0, 0});
  step(*e, 5);
  const auto mark = Log::get().mark();
  wall.transform().setPosition({NAN, 0, 5});
  rb.transform().setPosition({0, NAN, 0});
  // Five steps, but one line for each object: a pose that stays bad is not reported again at every
  // step.
  step(*e, 5);
  const auto lines = Log::get().since(mark);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text,
            "BoxCollider on 'Wall': its position or rotation is not finite; the physics keeps the last good pose");
  EXPECT_EQ(lines[1].text,
            "Rigidbody on 'Teacher': its position or rotation is not finite; the physics keeps the last good pose");
  // Five steps before and five after give 0.2. The refused pose also held x = 0; had that part
  // been accepted, the body would be at 0.1.
  EXPECT_NEAR(rb.transform().position().x, 0.2f, 1e-4f) << "the body carried on and mended its transform";
  // The ray starts inside the teacher's capsule, 0.2 from its axis with a radius of 0.3, so it
  // ignores that collider and reaches the wall at its last good place.
  EXPECT_EQ(physics(*e).raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().name(), "Wall");
}

}  // namespace
}  // namespace hp::test
