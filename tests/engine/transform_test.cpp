// World poses down a chain of parents with turns and uneven scales: positions and points through the
// chain agree with its matrix, and setting a world position lands there whatever the parents are.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::Vec3;

// Compares each axis on its own, with an absolute tolerance that allows for float rounding along
// the chain.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Turns beneath uneven scales produce shear, so a chain like this cannot be reduced to one
// position, rotation and scale. Shortcuts that hold for uniform scales fail here. No scale is
// zero, which the inverse needs.
class TransformChain : public ::testing::Test {
 protected:
  void SetUp() override {
    root.transform().setLocalPosition({3, -1, 7});
    root.transform().setLocalEulerAngles({10, 40, -25});
    root.transform().setLocalScale({2, 0.5f, 1.5f});
    mid.transform().setLocalPosition({-1, 2, 0.5f});
    mid.transform().setLocalEulerAngles({0, -70, 15});
    mid.transform().setLocalScale({0.8f, 3, 1});
    leaf.transform().setLocalPosition({0.25f, 0, -2});
    leaf.transform().setLocalEulerAngles({30, 0, 0});
  }
  // Members are initialized in the order declared, so the engine must come first and each parent
  // before its child.
  std::unique_ptr<hp::Engine> e = hp::test::makeEngine();
  hp::GameObject& root = e->createObject("root");
  hp::GameObject& mid = e->createObject("mid", &root);
  hp::GameObject& leaf = e->createObject("leaf", &mid);
};

TEST_F(TransformChain, PositionsAndPointsAgreeWithTheMatrix) {
  for (hp::GameObject* g : {&root, &mid, &leaf}) {
    const glm::mat4 m = g->transform().localToWorld();
    // glm stores matrices by column, so m[3] is the translation, the world position of the
    // object's origin. Points below get w = 1 so that this translation applies to them.
    expectNear(g->transform().position(), Vec3(m[3]));
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, -2, 0.5f}, Vec3{-4, 3, 9}})
      expectNear(g->transform().transformPoint(p), Vec3(m * glm::vec4(p, 1)));
  }
}

TEST_F(TransformChain, InverseUndoesTheChain) {
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, -2, 0.5f}, Vec3{-4, 3, 9}})
    expectNear(leaf.transform().inverseTransformPoint(leaf.transform().transformPoint(p)), p);
}

TEST_F(TransformChain, SetPositionLandsInTheWorldPlaceAsked) {
  for (Vec3 at : {Vec3{0, 0, 0}, Vec3{12, -3, 0.5f}}) {
    leaf.transform().setPosition(at);
    expectNear(leaf.transform().position(), at);
  }
  // Repeats the check one level up, on an object that has a child as well as a parent.
  mid.transform().setPosition({5, 5, 5});
  expectNear(mid.transform().position(), {5, 5, 5});
}

}  // namespace
