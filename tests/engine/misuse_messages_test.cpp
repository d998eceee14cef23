// A call the engine refuses leaves one line that says what was wrong and what to do about it, and
// changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::Log;
using hp::test::makeEngine;

class Clock : public hp::Component {
 public:
  Clock() { expose("Tick", [] {}); }
  hp::Routine wait() { co_await hp::NextFrame{}; }
};

TEST(MisuseMessages, EachRefusalSaysHowToMendIt) {
  const struct {
    const char* what;
    std::function<void(hp::Engine&, Clock&)> misuse;
    const char* says;
  } cases[] = {
      {"an unregistered scene", [](hp::Engine& e, Clock&) { EXPECT_FALSE(e.scenes().loadScene("Attic")); },
       "Scene 'Attic' is not registered, so nothing was loaded; register it with SceneManager::add first"},
      {"an unregistered template", [](hp::Engine& e, Clock&) { EXPECT_EQ(e.instantiate("Prefabs/Nope"), nullptr); },
       "instantiate: no template registered at 'Prefabs/Nope'; register one with Engine::registerPrefab first"},
      {"a routine on an inactive object",
       [](hp::Engine&, Clock& c) {
         c.gameObject().setActive(false);
         EXPECT_FALSE(c.startRoutine(c.wait()));
       },
       "routine of Clock on 'Clock' not started: the object is inactive; activate it first"},
      {"keeping a child across scenes",
       [](hp::Engine& e, Clock& c) { e.dontDestroyOnLoad(e.createObject("Hand", &c.gameObject())); },
       "dontDestroyOnLoad: 'Hand' has a parent, so it stays with its scene; call it on the root object"},
      {"a repeat of no time", [](hp::Engine&, Clock& c) { c.invokeRepeating("Tick", 1, 0); },
       "invokeRepeating of Clock.Tick: the repeat time must be above 0; nothing scheduled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = makeEngine();
    auto& clock = e->createObject("Clock").addComponent<Clock>();
    const auto mark = Log::get().mark();
    c.misuse(*e, clock);
    auto lines = Log::get().since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.says);
  }
}

}  // namespace
