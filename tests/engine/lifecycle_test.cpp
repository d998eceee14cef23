// The order of lifecycle calls, deferred destruction and weak handles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// One list for all probes, so that the order between different components is recorded and not just
// the order within one.
std::vector<std::string> gCalls;

class Probe : public hp::Component {
 public:
  explicit Probe(std::string n) : n_(std::move(n)) {}
  void awake() override { gCalls.push_back(n_ + ".awake"); }
  void onEnable() override { gCalls.push_back(n_ + ".enable"); }
  void start() override { gCalls.push_back(n_ + ".start"); }
  void fixedUpdate() override { gCalls.push_back(n_ + ".fixed"); }
  // Records the call before it runs the hook, so whatever the hook causes appears after this
  // probe's own update.
  void update() override {
    gCalls.push_back(n_ + ".update");
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override { gCalls.push_back(n_ + ".late"); }
  void onDisable() override { gCalls.push_back(n_ + ".disable"); }
  void onDestroy() override { gCalls.push_back(n_ + ".destroy"); }
  std::function<void(Probe&)> onUpdate;

 private:
  std::string n_;
};

class Lifecycle : public ::testing::Test {
 protected:
  // The list outlives a single test, so calls left over from an earlier one have to go first.
  void SetUp() override { gCalls.clear(); }
  // Hands over the calls and leaves the list empty, so each expectation covers just what happened
  // since the last take.
  std::vector<std::string> take() { return std::exchange(gCalls, {}); }
  std::unique_ptr<hp::Engine> e = makeEngine();
};

TEST_F(Lifecycle, SceneCreationCallsRunBeforeSceneLoadedAndStartsComeNextFrame) {
  e->scenes().add("S", [](hp::Engine& en) {
    en.createObject("a").addComponent<Probe>("a");
    en.createObject("b").addComponent<Probe>("b");
  });
  e->scenes().sceneLoaded.subscribe([](const hp::SceneInfo& s) { gCalls.push_back("loaded:" + s.name); });
  ASSERT_TRUE(e->loadFirstScene("S"));
  // Awake and enable run as a pair while each component is added, so a is finished before b
  // exists.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "loaded:S"}));
  e->frame(0.02f);  // exactly one fixed step
  // A frame goes phase by phase over all components, not component by component: both starts come
  // before the first fixed step, and both updates before the first late update.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update", "b.update",
                                              "a.late", "b.late"}));
}

TEST_F(Lifecycle, ObjectAddedDuringUpdateActsFromTheNextFrame) {
  auto& a = e->createObject("a").addComponent<Probe>("a");
  // Gets the first frame, with its start call, out of the way before the hook is set.
  run(*e, 1);
  a.onUpdate = [](Probe& p) {
    p.engine().createObject("late").addComponent<Probe>("n");
    // Makes the hook run once; otherwise the next frame would create another object and its calls
    // would join the second list.
    p.onUpdate = nullptr;
  };
  take();
  // The short frames keep fixed steps out of the lists: 1/60 + 0.001 + 0.001 is about 0.0187 s,
  // still below the step of 0.02 s.
  e->frame(0.001f);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.update", "n.awake", "n.enable", "a.late"}));
  e->frame(0.001f);
  EXPECT_EQ(take(), (std::vector<std::string>{"n.start", "a.update", "n.update", "a.late", "n.late"}));
}

TEST_F(Lifecycle, DestroyedObjectReadsEmptyAtOnceAndIsRemovedAtFrameEnd) {
  auto& victim = e->createObject("victim");
  victim.addComponent<Probe>("v");
  auto& killer = e->createObject("killer").addComponent<Probe>("k");
  hp::Ref<hp::GameObject> handle(&victim);
  run(*e, 1);
  std::size_t before = e->objectCount();
  bool emptyInsideFrame = false;
  killer.onUpdate = [&](Probe& p) {
    p.engine().destroy(*handle);
    // Read inside the same update that destroyed the object: the handle must be empty right away,
    // although the object itself stays until the frame ends.
    emptyInsideFrame = !handle;
    p.onUpdate = nullptr;
  };
  take();
  e->frame(0.001f);
  EXPECT_TRUE(emptyInsideFrame);
  EXPECT_EQ(e->objectCount(), before - 1);
  // The victim updated before the killer ran; after that it only got its teardown calls.
  EXPECT_EQ(take(), (std::vector<std::string>{"v.update", "k.update", "v.disable", "v.destroy", "k.late"}));
}

// What one update does to the others decides who else updates in that frame: those that are enabled
// when their turn comes, in creation order, whatever was enabled, disabled or destroyed before it.
TEST_F(Lifecycle, ChangesMadeDuringUpdatesActOnTheRestOfThatWalk) {
  using Probes = std::map<std::string, Probe*>;
  struct Case {
    const char* what;
    std::string disabledBefore;
    std::function<void(Probes&)> inBsUpdate;
    std::vector<std::string> calls;
  };
  // In each case b acts during its own update, with a already past and c and d still to come. The
  // late updates are a separate walk that asks again who is enabled, so a component can miss its
  // update and still get its late update.
  const Case cases[] = {
      {"disabling a later one skips it", "", [](Probes& p) { p["c"]->setEnabled(false); },
       {"a.update", "b.update", "c.disable", "d.update", "a.late", "b.late", "d.late"}},
      {"enabling a later one updates it", "c", [](Probes& p) { p["c"]->setEnabled(true); },
       {"a.update", "b.update", "c.enable", "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"}},
      {"enabling an earlier one waits for the late updates", "a", [](Probes& p) { p["a"]->setEnabled(true); },
       {"b.update", "a.enable", "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"}},
      {"off and on again still updates", "", [](Probes& p) { p["c"]->setEnabled(false), p["c"]->setEnabled(true); },
       {"a.update", "b.update", "c.disable", "c.enable", "c.update", "d.update", "a.late", "b.late", "c.late",
        "d.late"}},
      {"destroying itself and a later one", "",
       [](Probes& p) { p["b"]->engine().destroy(*p["b"]), p["b"]->engine().destroy(p["c"]->gameObject()); },
       {"a.update", "b.update", "b.disable", "b.destroy", "c.disable", "c.destroy", "d.update", "a.late", "d.late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = makeEngine();
    Probes probes;
    // Created in the order a to d, which is the order of the walk; the map is only for finding
    // them by name.
    for (const char* n : {"a", "b", "c", "d"}) probes[n] = &engine->createObject(n).addComponent<Probe>(n);
    run(*engine, 1);
    // Done before the take below, so the disable call it causes does not show up in the expected
    // list.
    if (!c.disabledBefore.empty()) probes[c.disabledBefore]->setEnabled(false);
    probes["b"]->onUpdate = [&](Probe& self) {
      auto& act = c.inBsUpdate;
      Probes& all = probes;
      self.onUpdate = nullptr;  // the closure goes here; what it held is on the stack
      act(all);
    };
    take();
    engine->frame(0.001f);
    EXPECT_EQ(take(), c.calls);
  }
}

TEST_F(Lifecycle, ComponentDestroyedBeforeItsStartNeverStarts) {
  auto& g = e->createObject("g");
  auto& p = g.addComponent<Probe>("p");
  // No frame has run yet, so the start is still waiting and has to be dropped. Awake and enable
  // have already happened, and so disable and destroy must follow to match them.
  e->destroy(p);
  run(*e, 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"p.awake", "p.enable", "p.disable", "p.destroy"}));
}

TEST_F(Lifecycle, InactiveObjectsAreNotAwokenUntilActivated) {
  auto& g = e->createObject("g");
  // Must come before the component is added: on an active object adding it would call awake and
  // enable at once.
  g.setActive(false);
  g.addComponent<Probe>("p");
  run(*e, 2);
  EXPECT_TRUE(take().empty());
  g.setActive(true);
  e->frame(0.001f);
  // After the activation the calls run in the usual order, with start in the next frame ahead of
  // the first update.
  EXPECT_EQ(take(), (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
  auto& parent = e->createObject("parent");
  auto& child = e->createObject("child", &parent);
  child.addComponent<Probe>("c");
  run(*e, 1);
  take();
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  run(*e, 1, 0.001f);
  // One disable call and nothing from the frame that followed; the child's own switch was not
  // touched, it is inactive through its parent.
  EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"}));
  parent.setActive(true);
  run(*e, 1, 0.001f);
  // Coming back brings enable but no second awake or start, as those run once in a component's
  // life.
  EXPECT_EQ(take(), (std::vector<std::string>{"c.enable", "c.update", "c.late"}));
}

TEST_F(Lifecycle, FindByPathSkipsDestroyedObjects) {
  auto& root = e->createObject("Canvas");
  auto& panel = e->createObject("Panel", &root);
  e->createObject("Button", &panel);
  EXPECT_EQ(e->find("Canvas/Panel/Button")->path(), "Canvas/Panel/Button");
  // A bare name finds an object at any depth, while a path has to match from the root down.
  EXPECT_EQ(e->find("Button")->name(), "Button");
  e->destroy(panel);
  // No frame has run since the destroy, so the search must already pass over the panel and with it
  // the button below.
  EXPECT_EQ(e->find("Canvas/Panel/Button"), nullptr);
  EXPECT_EQ(e->find("Canvas/Nope"), nullptr);
}

TEST_F(Lifecycle, ReparentingKeepsTheWorldPose) {
  auto& a = e->createObject("a");
  a.transform().setPosition({10, 0, 0});
  a.transform().setEulerAngles({0, 90, 0});
  auto& b = e->createObject("b");
  b.transform().setPosition({10, 0, 5});
  // The child keeps its place in the world, so its local position has to be worked out anew from
  // the parent's position and yaw.
  b.setParent(&a);
  EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
  EXPECT_NEAR(b.transform().localPosition().x, -5, 1e-4);  // +Z of the world is -X of a yaw of 90
  a.transform().setPosition({0, 0, 0});  // the child moves with its parent
  // The parent went from x = 10 to 0, which takes the child from (10, 0, 5) to (0, 0, 5); the turn
  // is unchanged, so z stays.
  EXPECT_NEAR(b.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
}

}  // namespace

namespace {

TEST(TransformVersion, GrowsWithEveryChangeOfItsOwnOrAnAncestorsPose) {
  auto e = hp::test::makeEngine();
  auto& busy = e->createObject("busy");
  // Gives this parent 50 changes more than the quiet one, which makes the move between them
  // further down a real test.
  for (int i = 0; i < 50; ++i) busy.transform().setLocalPosition({float(i), 0, 0});
  auto& quiet = e->createObject("quiet");
  auto& child = e->createObject("child", &busy);
  std::uint64_t last = child.transform().worldVersion();
  // Compares with the version seen last and then remembers the new one, so each call asks about
  // the change just made.
  auto grew = [&] {
    std::uint64_t now = child.transform().worldVersion();
    bool up = now > last;
    last = now;
    return up;
  };
  busy.transform().setPosition({1, 2, 3});
  EXPECT_TRUE(grew());
  child.transform().setEulerAngles({0, 30, 0});
  EXPECT_TRUE(grew());
  child.setParent(&quiet);  // to a parent with a far smaller count
  // A version that was merely a sum of the change counts up the chain would fall here, and a cache
  // that compares versions could take an old pose for a current one.
  EXPECT_TRUE(grew());
  EXPECT_EQ(child.transform().worldVersion(), last);  // reading changes nothing
  busy.transform().setPosition({9, 9, 9});            // no longer an ancestor
  EXPECT_EQ(child.transform().worldVersion(), last);
}

}  // namespace
