// Scene loading: timing, one load per frame, background loads, persistent objects.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// Each scene's builder creates one object named after the scene, such as "in-Menu", so a find by
// name tells which scene's content is present.
std::unique_ptr<hp::Engine> threeScenes() {
  auto e = makeEngine();
  // Registration order gives Entry 0, Menu 1 and Game 2. The lambda may keep the pointer n because
  // string literals outlive the loop.
  for (const char* n : {"Entry", "Menu", "Game"})
    e->scenes().add(n, [n](hp::Engine& en) { en.createObject(std::string("in-") + n); });
  return e;
}

TEST(Scenes, BuildIndexIsTheRegistrationOrder) {
  auto e = threeScenes();
  EXPECT_EQ(e->scenes().buildIndexOf("Entry"), 0);
  EXPECT_EQ(e->scenes().buildIndexOf("Game"), 2);
  EXPECT_EQ(e->scenes().buildIndexOf("Nope"), -1);
}

TEST(Scenes, LoadTakesEffectAtTheEndOfTheFrameAndReplacesTheScene) {
  auto e = threeScenes();
  e->loadFirstScene("Entry");
  auto& keep = e->createObject("keep");
  e->dontDestroyOnLoad(keep);
  e->scenes().loadScene("Menu");
  // The request is only noted so far: the old scene and its objects must stay usable for the rest
  // of the frame.
  EXPECT_EQ(e->scenes().activeScene().name, "Entry");
  EXPECT_NE(e->find("in-Entry"), nullptr);
  run(*e, 1);
  EXPECT_EQ(e->scenes().activeScene().name, "Menu");
  EXPECT_EQ(e->scenes().activeScene().buildIndex, 1);
  EXPECT_EQ(e->find("in-Entry"), nullptr);
  EXPECT_NE(e->find("in-Menu"), nullptr);
  EXPECT_NE(e->find("keep"), nullptr);
}

TEST(Scenes, FirstRequestOfAFrameWinsAndLaterOnesWarn) {
  auto e = threeScenes();
  e->loadFirstScene("Entry");
  auto mark = hp::Log::get().mark();
  EXPECT_TRUE(e->scenes().loadScene("Menu"));
  EXPECT_FALSE(e->scenes().loadScene("Game"));
  EXPECT_TRUE(hp::Log::get().contains("'Game' was not loaded", mark));
  run(*e, 1);
  EXPECT_EQ(e->scenes().activeScene().name, "Menu");
  // The frame has run and the earlier request is spent, so this refusal is due to the unknown name
  // and not to a load already waiting.
  EXPECT_FALSE(e->scenes().loadScene("Nowhere"));
}

TEST(Scenes, BackgroundLoadIsDoneOnALaterFrame) {
  auto e = threeScenes();
  e->loadFirstScene("Entry");
  auto op = e->scenes().loadSceneAsync("Game");
  ASSERT_TRUE(op);
  run(*e, 1);
  // One frame is not enough: the old scene is still active and isDone is false. Both change
  // together in the second frame.
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(e->scenes().activeScene().name, "Entry");
  run(*e, 1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(e->scenes().activeScene().name, "Game");
}

}  // namespace
