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
