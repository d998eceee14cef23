// Calls bound by name to buttons and keys: every scene's bindings resolve, and a mistyped one is an
// error in the log naming what its target does offer, when it is bound and whenever it fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/input/back_key.h"
#include "game/input/key_controls.h"
#include "scenes/ui_kit.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/offline_game.h"

namespace {

using hp::Log;

std::vector<std::string> unresolved(std::uint64_t mark) {
  std::vector<std::string> out;
  for (auto& line : Log::get().since(mark))
    if (line.level == hp::LogLevel::Error && line.text.find(" operation '") != std::string::npos)
      out.push_back(line.text);
  return out;
}

TEST(Bindings, EveryRegisteredSceneBindsOnlyOperationsItsTargetsHave) {
  auto e = hp::test::makeEngine();
  hp::test::registerOffline(*e);
  const auto mark = Log::get().mark();
  e->loadFirstScene("Entry");
  hp::test::run(*e, 2);
  for (const char* scene : {"WhatsNew", "Menu", "Game", "Finish"}) {
    e->scenes().loadScene(scene);
    hp::test::run(*e, 2);
  }
  for (const char* scene : {"Entry", "WhatsNew", "Menu", "Game", "Finish"})
    EXPECT_TRUE(Log::get().contains(std::string("scene '") + scene + "' loaded", mark)) << scene;
  EXPECT_EQ(unresolved(mark), std::vector<std::string>{});
}

struct Door : hp::Component {
  int opened = 0;
  Door() {
    expose("UA_Open", [this] { ++opened; });
    expose("UA_Close", [] {});
  }
};

void pressEscape(hp::Engine& e) {
  e.input().pressKey(hp::Key::Escape);
  hp::test::run(e, 1);
  e.input().releaseKey(hp::Key::Escape);
  hp::test::run(e, 1);
}

// One way of binding an operation of the door (on the object "Door"); fire() sets the binding off.
struct Binding {
  const char* kind;
  void (*bind)(hp::Engine& e, Door& door, const std::string& op);
  void (*fire)(hp::Engine& e);
};

const Binding kBindings[] = {
    {"button",
     [](hp::Engine& e, Door& door, const std::string& op) {
       auto& b = e.createObject("Button").addComponent<hp::ui::Button>();
       hp::scenes::kit::onClick(b, door, op);
     },
     [](hp::Engine& e) { e.find("Button")->getComponent<hp::ui::Button>()->onClick.invoke(); }},
    {"back key step",
     [](hp::Engine& e, Door& door, const std::string& op) {
       auto& key = e.createObject("BackKey").addComponent<hp::controls::BackKey>();
       key.steps.push_back({&door.gameObject(), &door, op});
       key.checkBindings();
     },
     pressEscape},
    {"back key screen",
     [](hp::Engine& e, Door& door, const std::string& op) {
       auto& key = e.createObject("BackKey").addComponent<hp::controls::BackKey>();
       key.screen = &door;
       key.screenOperation = op;
       key.checkBindings();
     },
     pressEscape},
};

TEST(Bindings, AMistypedOperationIsLoggedWithTheTargetsOperationsWhenBoundAndWhenFired) {
  for (const Binding& b : kBindings) {
    SCOPED_TRACE(b.kind);
    auto e = hp::test::makeEngine();
    Door& door = e->createObject("Door").addComponent<Door>();
    const std::string expected = "Door on 'Door' has no operation 'UA_Clsoe' (operations: UA_Open, UA_Close)";
    auto mark = Log::get().mark();
    b.bind(*e, door, "UA_Clsoe");
    EXPECT_EQ(unresolved(mark), std::vector<std::string>{expected});
    mark = Log::get().mark();
    b.fire(*e);
    EXPECT_EQ(unresolved(mark), std::vector<std::string>{expected});
  }
}

TEST(Bindings, ARightOperationRunsAndLogsNothing) {
  for (const Binding& b : kBindings) {
    SCOPED_TRACE(b.kind);
    auto e = hp::test::makeEngine();
    Door& door = e->createObject("Door").addComponent<Door>();
    const auto mark = Log::get().mark();
    b.bind(*e, door, "UA_Open");
    b.fire(*e);
    EXPECT_EQ(door.opened, 1);
    EXPECT_EQ(unresolved(mark), std::vector<std::string>{});
  }
}

TEST(Bindings, AHudWithoutThePauseOperationsIsLoggedWithWhatItsComponentsOffer) {
  auto e = hp::test::makeEngine();
  hp::GameObject& hud = e->createObject("Hud");
  hud.addComponent<Door>();
  auto& keys = e->createObject("KeyControls").addComponent<hp::controls::KeyControls>();
  keys.hud = &hud;
  auto mark = Log::get().mark();
  keys.checkBindings();
  const std::string offered = "' (operations: Door.UA_Open, Door.UA_Close)";
  EXPECT_EQ(unresolved(mark), (std::vector<std::string>{"no component on 'Hud' has operation 'UA_OpenPause(true)" + offered,
                                                         "no component on 'Hud' has operation 'UA_OpenPause(false)" + offered}));
  mark = Log::get().mark();
  pressEscape(*e);
  EXPECT_EQ(unresolved(mark), (std::vector<std::string>{"no component on 'Hud' has operation 'UA_OpenPause(true)" + offered}));
}

}  // namespace
