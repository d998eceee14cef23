// Application-wide managers across scene loads: registration, duplicates, persistence.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/shell/Global_Updater.h"
#include "game/shell/MultiSceneManager.h"
#include "game/shell/Singleton.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// The smallest manager possible. It counts how often awake gets past registration, which separates
// the instance that stays from duplicates that are turned away.
class Keeper : public Singleton<Keeper> {
 public:
  void awake() override {
    if (!RegisterSingleton()) return;
    ++creationWork;  // a duplicate must not do this
  }
  // Static, so it outlives an engine and is shared by all Keepers; makeWorld sets it back to 0 for
  // each test.
  static inline int creationWork = 0;
};

// Scenes "A" and "B" each hold a Keeper; "B" puts it under a parent; "C" holds none.
std::unique_ptr<hp::Engine> makeWorld(bool persistent) {
  // Only the scene builders are registered here. isDontDestroy is set right after addComponent
  // returns, and each test picks the first scene itself.
  auto e = makeEngine();
  Keeper::creationWork = 0;
  e->scenes().add("A", [persistent](hp::Engine& en) {
    en.createObject("Keeper").addComponent<Keeper>().isDontDestroy = persistent;
  });
  e->scenes().add("B", [persistent](hp::Engine& en) {
    auto& parent = en.createObject("Holder");
    en.createObject("Keeper", &parent).addComponent<Keeper>().isDontDestroy = persistent;
  });
  e->scenes().add("C", [](hp::Engine&) {});
  return e;
}

// Loading "A" again builds a second Keeper next to the persistent one. The pointer, the work
// counter and the number of root objects together show that the newcomer left no trace.
TEST(Singleton, DuplicateInALaterSceneIsDestroyedAndTheFirstStays) {
  auto e = makeWorld(true);
  e->loadFirstScene("A");
  Keeper* first = Keeper::This();
  ASSERT_NE(first, nullptr);
  e->scenes().loadScene("A");
  // Gives the load and the removal of the duplicate time to take effect before the roots are
  // counted.
  run(*e, 2);
  EXPECT_EQ(Keeper::This(), first);
  EXPECT_EQ(Keeper::creationWork, 1);
  int keepers = 0;
  for (auto* g : e->roots()) keepers += g->name() == "Keeper";
  EXPECT_EQ(keepers, 1);
}

// Going through "C", which has no Keeper, separates the two lives. The pointer must read null
// there instead of dangling, and the second registration brings the counter to 2.
TEST(Singleton, NonPersistentReadsEmptyAfterItsSceneAndRegistersAgain) {
  auto e = makeWorld(false);
  e->loadFirstScene("A");
  EXPECT_NE(Keeper::This(), nullptr);
  e->scenes().loadScene("C");
  run(*e, 1);
  EXPECT_EQ(Keeper::This(), nullptr);
  e->scenes().loadScene("A");
  run(*e, 1);
  EXPECT_NE(Keeper::This(), nullptr);
  EXPECT_EQ(Keeper::creationWork, 2);
}

// In "B" the Keeper has a parent that dies with the scene. To survive it must be detached first,
// which is why its parent is null afterwards and "Holder" is gone after "C" loads.
TEST(Singleton, PersistentUnderAParentWarnsOnceMovesToTheRootAndSurvives) {
  auto e = makeWorld(true);
  auto mark = hp::Log::get().mark();
  e->loadFirstScene("B");
  EXPECT_EQ(hp::Log::get().count("Singleton-Keeper : The function DontDestroyOnLoad works only when the object does "
                                 "not have a parent in the hierarchy",
                                 mark),
            1u);
  ASSERT_NE(Keeper::This(), nullptr);
  EXPECT_EQ(Keeper::This()->gameObject().parent(), nullptr);
  e->scenes().loadScene("C");
  run(*e, 1);
  EXPECT_NE(Keeper::This(), nullptr);
  EXPECT_EQ(e->find("Holder"), nullptr);
}

// No frame is run between the two checks, so code that instantiates the manager may use This() on
// the very next line. An unknown prefab name yields null.
TEST(Singleton, TemplateInstanceRegistersBeforeInstantiateReturns) {
  auto e = makeEngine();
  e->registerPrefab("Prefabs/MultiSceneManager", [](hp::GameObject& g) { g.addComponent<MultiSceneManager>(); });
  EXPECT_EQ(MultiSceneManager::This(), nullptr);
  ASSERT_NE(e->instantiate("Prefabs/MultiSceneManager"), nullptr);
  EXPECT_NE(MultiSceneManager::This(), nullptr);
  EXPECT_EQ(e->instantiate("Prefabs/Nothing"), nullptr);
}

TEST(GlobalUpdater, CallsSubscribersOncePerFrameAndPerFixedStepInOrder) {
  auto e = makeEngine();
  auto& u = e->createObject("Global_Updater").addComponent<Global_Updater>();
  run(*e, 1);
  // The lists start with one entry, so tests that count subscribers must allow for it.
  EXPECT_EQ(u.updates.size(), 1u);  // only the no-op
  EXPECT_EQ(u.fixedUpdates.size(), 1u);
  std::string order;
  u.updates.subscribe([&] { order += 'a'; });
  u.updates.subscribe([&] { order += 'b'; });
  int fixed = 0;
  u.fixedUpdates.subscribe([&] { ++fixed; });
  // Frames of 0.02 seconds are used so that each one brings exactly one fixed step: two frames
  // give "ab" twice and a fixed count of 2.
  run(*e, 2, 0.02f);
  EXPECT_EQ(order, "abab");
  EXPECT_EQ(fixed, 2);
}

}  // namespace
