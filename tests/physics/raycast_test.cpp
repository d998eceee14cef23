// Ray casts: the nearest solid collider, triggers skipped unless asked, layer masks, maximum distance,
// every shape kind, and colliders that come, go or move.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "tests/physics/physics_scene.h"

namespace hp::test {
namespace {

constexpr int kPropsLayer = 8;

// Along +X from the origin: a trigger at 3, a box on the props layer at 4, a box at 6, a sphere at 9,
// a capsule at 12 and a triangle wall at 15. Each volume is 1 unit deep along X.
class RayScene : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test may move or disable these objects
  // without affecting the next. The unit volumes put the near surfaces at x = 2.5, 3.5, 5.5, 8.5
  // and 11.5, and the expected distances below are measured to these.
  void SetUp() override {
    addBox(object(*e, "Trigger", {3, 0, 0}), {1, 1, 1}, true);
    GameObject& prop = object(*e, "Prop", {4, 0, 0});
    prop.setLayer(kPropsLayer);
    addBox(prop, {1, 1, 1});
    addBox(object(*e, "Box", {6, 0, 0}), {1, 1, 1});
    object(*e, "Sphere", {9, 0, 0}).addComponent<SphereCollider>().setRadius(0.5f);
    object(*e, "Capsule", {12, 0, 0}).addComponent<CapsuleCollider>();
    // Kept so that the bad mesh tests can call setMesh again on a collider that already holds a
    // good mesh.
    mesh = &object(*e, "Mesh", {15, 0, 0}).addComponent<MeshCollider>();
    // Two faces one unit apart: the ray meets the first at 14.5 and the second at 15.5.
    mesh->setMesh({{-0.5f, -5, -5}, {-0.5f, 5, -5}, {-0.5f, 0, 5}, {0.5f, -5, -5}, {0.5f, 5, -5}, {0.5f, 0, 5}},
                  {0, 1, 2, 3, 4, 5});
  }
  PhysicsWorld& world() { return physics(*e); }

  std::unique_ptr<Engine> e = makeEngine();
  MeshCollider* mesh = nullptr;
};

// One ray and its outcome. When expected is null the test returns early and distance is not read.
struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  std::uint32_t mask;
  bool hitTriggers;
  const char* expected;  // null: no hit
  float distance;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

// Has the bit of every layer set except the props layer, so a ray using it passes the box at 4 and
// reaches the one at 6.
constexpr std::uint32_t kNotProps = ~layerBit(kPropsLayer);
constexpr float kAll = PhysicsWorld::kNoLimit;

// Distances come from the scene's surfaces. SphereOffCentre: at y = 0.3 the half chord is
// sqrt(0.25 - 0.09) = 0.4, so the ray enters at 8.6, which is 1.1 from 7.5. Backwards: the prop's
// far face is at 4.5, 0.5 from x = 5. MissesAbove: y = 2 clears the capsule's top at 1, but the
// mesh triangle spans y from -2.5 to 2.5 at z = 0, so the wall is still hit.
const RayCase kRays[] = {
    {"NearestSolidSkipsTheTrigger", {0, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Prop", 3.5f},
    {"TriggersWhenAsked", {0, 0, 0}, {1, 0, 0}, kAll, kAllLayers, true, "Trigger", 2.5f},
    {"MaskSkipsALayer", {0, 0, 0}, {1, 0, 0}, kAll, kNotProps, false, "Box", 5.5f},
    {"DirectionNeedNotBeUnit", {0, 0, 0}, {7, 0, 0}, kAll, kNotProps, false, "Box", 5.5f},
    {"ShortOfTheFirstSolid", {0, 0, 0}, {1, 0, 0}, 3.4f, kAllLayers, false, nullptr, 0},
    {"JustReachingIt", {0, 0, 0}, {1, 0, 0}, 3.6f, kAllLayers, false, "Prop", 3.5f},
    {"Sphere", {7.5f, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Sphere", 1.0f},
    {"SphereOffCentre", {7.5f, 0.3f, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Sphere", 1.5f - 0.4f},
    {"CapsuleSide", {10.5f, 0.5f, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Capsule", 1.0f},
    {"CapsuleCapFromAbove", {12, 5, 0}, {0, -1, 0}, kAll, kAllLayers, false, "Capsule", 4.0f},
    {"MeshFace", {13.5f, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Mesh", 1.0f},
    {"OriginInsideABoxIgnoresIt", {6, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Sphere", 2.5f},
    {"OriginInsideTheSphereIgnoresIt", {9, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Capsule", 2.5f},
    {"Backwards", {5, 0, 0}, {-1, 0, 0}, kAll, kAllLayers, false, "Prop", 0.5f},
    {"MissesAbove", {0, 2, 0}, {1, 0, 0}, kAll, kAllLayers, false, "Mesh", 14.5f},
    {"MissesEverything", {0, 30, 0}, {1, 0, 0}, kAll, kAllLayers, false, nullptr, 0},
    {"EmptyMask", {0, 0, 0}, {1, 0, 0}, kAll, 0, true, nullptr, 0},
    {"ZeroDirection", {0, 0, 0}, {0, 0, 0}, kAll, kAllLayers, false, nullptr, 0},
    {"NaNDirection", {0, 0, 0}, {NAN, 0, 0}, kAll, kAllLayers, false, nullptr, 0},
    {"NaNOrigin", {NAN, 0, 0}, {1, 0, 0}, kAll, kAllLayers, false, nullptr, 0},
    {"NegativeDistance", {0, 0, 0}, {1, 0, 0}, -1, kAllLayers, false, nullptr, 0},
};

// RayScene is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Rays : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitTheRightColliderAtTheRightDistance) {
  const RayCase& c = GetParam();
  auto hit = world().raycast(c.origin, c.direction, c.maxDistance, c.mask, c.hitTriggers);
  // Leaving here also keeps the zero and NaN directions away from the normalize below, which has
  // no meaningful result for them.
  if (!c.expected) {
    EXPECT_FALSE(hit) << "hit " << hit->collider->gameObject().name();
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
  // Distance is in world units whatever the direction's length: the {7, 0, 0} ray must give 5.5,
  // not 5.5 / 7.
  EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
  const Vec3 unit = glm::normalize(c.direction);
  EXPECT_LT(glm::length(hit->point - (c.origin + unit * hit->distance)), 2e-3f);
  EXPECT_NEAR(glm::length(hit->normal), 1, 1e-4f);
  // Holds for the mesh too, although its first triangle winds towards +X, along the ray. The
  // reported normal therefore depends on the side the ray comes from, not on the winding alone.
  EXPECT_LT(glm::dot(hit->normal, unit), 0) << "the normal faces the ray";
}

INSTANTIATE_TEST_SUITE_P(Cases, Rays, ::testing::ValuesIn(kRays),
                         [](const auto& info) { return std::string(info.param.name); });

// The ray crosses both faces of the mesh, yet the mesh may appear once only, with its nearer
// distance.
TEST_F(RayScene, RaycastAllListsEachColliderOnceNearestFirst) {
  auto hits = world().raycastAll({0, 0, 0}, {1, 0, 0});
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Prop", "Box", "Sphere", "Capsule", "Mesh"}));
  EXPECT_NEAR(hits.back().distance, 14.5f, 2e-3f) << "the mesh's nearer face";
  // Within 7 units and with triggers on, the hits are at 2.5, 3.5 and 5.5; the sphere at 8.5 is
  // out of reach.
  EXPECT_EQ(world().raycastAll({0, 0, 0}, {1, 0, 0}, 7, kAllLayers, true).size(), 3u);
}

TEST_F(RayScene, CollidersThatGoComeBackOrMoveAreSeenAsTheyAre) {
  // Disabling, enabling and changing a layer are checked with no step in between, while the moved
  // transform gets one step before the rays are cast.
  Collider& prop = *e->find("Prop")->getComponent<Collider>();
  prop.setEnabled(false);
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0})->collider->gameObject().name(), "Box");
  prop.setEnabled(true);
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0})->collider, &prop);

  e->find("Prop")->transform().setPosition({4, 10, 0});
  step(*e);
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0})->collider->gameObject().name(), "Box");
  EXPECT_EQ(world().raycast({0, 10, 0}, {1, 0, 0})->collider, &prop);

  e->find("Box")->setLayer(3);
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0}, kAll, ~layerBit(3))->collider->gameObject().name(), "Sphere")
      << "a layer change counts at once";
}

// A collider on its own moves with every ancestor it has now, and with none it had before.
TEST_F(RayScene, CollidersFollowTheirAncestorsThroughMovesAndNewParents) {
  // Held starts at 30 + 0 + 1 = 31, two levels below the object that will be moved first.
  GameObject& grand = object(*e, "Grand", {0, 30, 0});
  GameObject& mid = e->createObject("Mid", &grand);
  GameObject& lone = object(*e, "Lone", {0, 40, 0});
  GameObject& held = e->createObject("Held", &mid);
  held.transform().setLocalPosition({0, 1, 0});
  Collider& box = addBox(held, {1, 1, 1});
  // Compares the collider itself, so a hit on anything else counts as a miss. The box is 1 high,
  // so a true result places its centre within half a unit of y.
  const auto hitAt = [&](float y) {
    auto hit = world().raycast({-5, y, 0}, {1, 0, 0});
    return hit && hit->collider == &box;
  };
  struct Move {
    const char* what;
    std::function<void()> act;
    float at;
  };
  // The moves build on each other, so their order matters. Turning Mid by 180 degrees about Z
  // makes Held's local +1 point down: 32 - 1 = 31. Under Lone the same local pose gives 40 + 1 =
  // 41. Once detached at 45, that height is its local pose, and under Mid at 50 it becomes 50 - 45
  // = 5.
  const Move moves[] = {
      {"a grandparent moves", [&] { grand.transform().setPosition({0, 32, 0}); }, 33},
      {"a parent turns", [&] { mid.transform().setLocalEulerAngles({0, 0, 180}); }, 31},
      {"a new parent, local pose kept", [&] { held.transform().setParent(&lone.transform(), false); }, 41},
      {"the old ancestors move", [&] { grand.transform().setPosition({0, 50, 0}); }, 41},
      {"the new parent moves", [&] { lone.transform().setPosition({0, 44, 0}); }, 45},
      {"no parent, world pose kept", [&] { held.transform().setParent(nullptr); }, 45},
      {"the last parent moves", [&] { lone.transform().setPosition({0, 60, 0}); }, 45},
      // Its local pose is now 45 up, which the turned parent at 50 points down.
      {"back under a parent that moved", [&] { held.transform().setParent(&mid.transform(), false); }, 5},
  };
  step(*e);
  EXPECT_TRUE(hitAt(31));
  for (const Move& m : moves) {
    m.act();
    step(*e);
    EXPECT_TRUE(hitAt(m.at)) << m.what;
  }
}

// Both boxes belong to the cart's one kinematic body, so a hit must be traced back to the child
// collider. They cover x from 1.5 to 2.5 and from -2.5 to -1.5, and the last ray drops through the
// gap.
TEST_F(RayScene, ABodyMadeOfTwoCollidersReportsThePartThatWasHit) {
  GameObject& cart = object(*e, "Cart", {0, 20, 0});
  addBody(cart, true);
  GameObject& front = e->createObject("Front", &cart);
  front.transform().setLocalPosition({2, 0, 0});
  auto& frontBox = addBox(front, {1, 1, 1});
  GameObject& back = e->createObject("Back", &cart);
  back.transform().setLocalPosition({-2, 0, 0});
  auto& backBox = addBox(back, {1, 1, 1});
  ASSERT_EQ(frontBox.attachedRigidbody(), cart.getComponent<Rigidbody>());
  EXPECT_EQ(world().raycast({2, 25, 0}, {0, -1, 0})->collider, &frontBox);
  EXPECT_EQ(world().raycast({-2, 25, 0}, {0, -1, 0})->collider, &backBox);
  EXPECT_EQ(world().raycast({0, 25, 0}, {0, -1, 0}), std::nullopt);
}

// The centre offset is scaled along with the size: 0.25 * 4 = 1. The box then spans x from -1 to 3
// and its top is at y = -19, so both rays travel 9.
TEST_F(RayScene, AScaledObjectScalesItsVolume) {
  GameObject& big = object(*e, "Big", {0, -20, 0});
  big.transform().setLocalScale({4, 2, 1});
  addBox(big, {1, 1, 1}).setCenter({0.25f, 0, 0});  // 4 wide, centred at x = 1
  EXPECT_NEAR(world().raycast({-10, -20, 0}, {1, 0, 0})->distance, 9, 1e-3f);
  EXPECT_NEAR(world().raycast({1, -10, 0}, {0, -1, 0})->distance, 9, 1e-3f);
}

// The problem text is the middle of the logged line; the test adds the collider and object name
// before it and the outcome after it.
struct BadMesh {
  const char* name;
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  const char* problem;
};
void PrintTo(const BadMesh& c, std::ostream* os) { *os << c.name; }

const BadMesh kBadMeshes[] = {
    {"Empty", {}, {}, "the mesh has no triangles"},
    {"Ragged", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}, "the mesh 4 indices do not make whole triangles"},
    {"IndexPastTheEnd",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {0, 1, 3},
     "the mesh index 3 at position 2 is past the 3 vertices"},
    {"NotFinite", {{0, 0, 0}, {1, NAN, 0}, {0, 1, 0}}, {0, 1, 2}, "the mesh a vertex is not finite"},
};

class BadMeshes : public RayScene, public ::testing::WithParamInterface<BadMesh> {};

TEST_P(BadMeshes, AreRefusedWithOneLineAndThePreviousMeshKept) {
  // Taken after SetUp, so only lines logged by the refused call are counted.
  const auto mark = Log::get().mark();
  EXPECT_FALSE(mesh->setMesh(GetParam().vertices, GetParam().indices));
  const auto lines = Log::get().since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text,
            std::string("MeshCollider on 'Mesh': ") + GetParam().problem + "; the previous mesh is kept");
  // A refusal must leave the old triangles in the physics world as well, so the ray still finds
  // this collider.
  EXPECT_EQ(world().raycast({13.5f, 0, 0}, {1, 0, 0})->collider, mesh);
}

INSTANTIATE_TEST_SUITE_P(Meshes, BadMeshes, ::testing::ValuesIn(kBadMeshes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderSettings, BadSizesAreRefusedWithOneLineAndTheOldSizeKept) {
  auto e = makeEngine();
  GameObject& g = object(*e, "Crate", {0, 0, 0});
  auto& box = addBox(g, {2, 2, 2});
  auto& ball = g.addComponent<SphereCollider>();
  const auto mark = Log::get().mark();
  // One zero component refuses the whole size; the valid x and z are not taken over.
  box.setSize({1, 0, 1});
  ball.setRadius(-1);
  EXPECT_EQ(box.size(), Vec3(2));
  EXPECT_EQ(ball.radius(), 0.5f);
  const auto lines = Log::get().since(mark);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "BoxCollider on 'Crate': size must be positive, got (1, 0, 1); kept (2, 2, 2)");
  EXPECT_EQ(lines[1].text, "SphereCollider on 'Crate': radius must be positive, got -1; kept 0.5");
}

}  // namespace
}  // namespace hp::test
