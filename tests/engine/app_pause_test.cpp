// Focus loss reaches live components and holds the sound; focus gain releases both.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "tests/support/engine_fixture.h"

namespace {

class PauseProbe : public hp::Component {
 public:
  void onApplicationPause(bool p) override { seen.push_back(p); }
  std::vector<bool> seen;
};

TEST(ApplicationPause, ReachesStartedComponentsAndTheAudioSystem) {
  auto e = hp::test::makeEngine();
  auto& probe = e->createObject("p").addComponent<PauseProbe>();
  auto& inactive = e->createObject("q").addComponent<PauseProbe>();
  inactive.gameObject().setActive(false);
  auto& audio = e->system<hp::AudioSystem>();
  hp::test::run(*e, 1);
  e->sendApplicationPause(true);
  EXPECT_TRUE(audio.applicationPaused());
  EXPECT_FALSE(audio.listenerPaused());  // the sound setting is a separate switch
  e->sendApplicationPause(false);
  EXPECT_FALSE(audio.applicationPaused());
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(inactive.seen.empty());
}

}  // namespace

namespace {

template <int N>
struct Plain : hp::System {
  explicit Plain(hp::Engine&) {}
};
// Creates more systems from inside a frame hook, as a click that plays the first sound of a run does.
struct Spawner : hp::System {
  explicit Spawner(hp::Engine& e) : e(e) {}
  void beginFrame() override {
    e.system<Plain<1>>();
    e.system<Plain<2>>();
    e.system<Plain<3>>();
  }
  hp::Engine& e;
};

TEST(Systems, AHookMayCreateSystemsWhileTheFrameWalksThem) {
  auto e = hp::test::makeEngine();
  e->system<Plain<0>>();
  e->system<Spawner>();
  hp::test::run(*e, 2);
  EXPECT_NE(e->findSystem<Plain<3>>(), nullptr);
}

}  // namespace
