// The app shell's settings, sound switch, 2D sound pool and screenshot naming.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_system.h"
#include "game/shell/AudioManager.h"
#include "game/shell/CameraScreenshots.h"
#include "game/shell/MultiSceneManager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// Returns a reference to a component owned by the engine, so it must not be used after the engine
// is gone.
MultiSceneManager& addManager(hp::Engine& e) {
  return e.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
}

// Nothing is written beforehand, so each getter has to answer from its own default. Difficulty and
// speed mode start at 1, not 0.
TEST(MultiSceneManager, FirstLaunchDefaults) {
  auto e = makeEngine();
  auto& m = addManager(*e);
  EXPECT_TRUE(m.GetSound());
  EXPECT_EQ(m.GetDifficulty(), 1);
  EXPECT_TRUE(m.GetIsGifts());
  EXPECT_EQ(m.GetSpeedMode(), 1);
  EXPECT_FALSE(m.GetIsNightMode());
}

TEST(MultiSceneManager, SettersWriteTheirKeysExactly) {
  auto e = makeEngine();
  auto& m = addManager(*e);
  m.SetDifficulty(2);
  m.SetIsGifts(false);
  m.SetSpeedMode(2);
  m.SetIsNightMode(true);
  auto& p = e->prefs();
  // The keys are spelled out because saved settings depend on them. The fallback of -1 tells a
  // missing key from a stored 0, which matters for the gifts flag below.
  EXPECT_EQ(p.getInt("Game Settings - Difficulty", -1), 2);
  EXPECT_EQ(p.getInt("Game Settings - Is Gifts", -1), 0);
  EXPECT_EQ(p.getInt("Game Settings - SpeedMode", -1), 2);
  EXPECT_EQ(p.getInt("Game Settings - Night Mode", -1), 1);
  // Out-of-range values are returned as stored; readers decide.
  m.SetDifficulty(7);
  EXPECT_EQ(m.GetDifficulty(), 7);
}

// The stored value is inverted: 1 means the sound is off and 0 means it is on. Turning the sound
// off must therefore pause the listener and write 1.
TEST(MultiSceneManager, EnableSoundPausesTheListenerAndStoresIt) {
  auto e = makeEngine();
  auto& m = addManager(*e);
  m.EnableSound(false);
  EXPECT_TRUE(e->system<hp::AudioSystem>().listenerPaused());
  EXPECT_EQ(e->prefs().getInt("Game Settings - Sound", -1), 1);
  EXPECT_FALSE(m.GetSound());
  m.EnableSound(true);
  EXPECT_FALSE(e->system<hp::AudioSystem>().listenerPaused());
  EXPECT_EQ(e->prefs().getInt("Game Settings - Sound", -1), 0);
  for (int stored : {0, 2, -1}) {  // anything but 1 reads as sound on
    e->prefs().setInt("Game Settings - Sound", stored);
    EXPECT_TRUE(m.GetSound()) << stored;
  }
}

// Both requests are made in the same frame, before the first load can finish. The manager must end
// up with one routine at most, and the load already under way must still reach "B".
TEST(MultiSceneManager, SecondAsyncLoadStopsTheFirstRoutine) {
  auto e = makeEngine();
  e->scenes().add("A", [](hp::Engine& en) { addManager(en); });
  e->scenes().add("B", [](hp::Engine&) {});
  e->loadFirstScene("A");
  run(*e, 1);
  auto* m = MultiSceneManager::This();
  m->LoadSceneAsync("B");
  EXPECT_TRUE(m->asyncLoadingRunning());
  // Taken while the first routine is alive, so a second request that left it running would show up
  // as a higher count.
  std::size_t before = e->scheduler().routineCount();
  m->LoadSceneAsync("B");  // the first routine is stopped, the second request is refused by the scene manager
  run(*e, 1);
  EXPECT_LE(e->scheduler().routineCount(), before);
  run(*e, 2);
  EXPECT_EQ(m->GetActiveSceneName(), "B");
  EXPECT_FALSE(m->asyncLoadingRunning());
}

// Follows the pool through three phases: overlapping clips make it grow, finished clips make it
// reuse, and loops leave it alone.
TEST(AudioManager, PoolGrowsToTheMostClipsAtOnceAndReusesFinishedSources) {
  auto e = makeEngine();
  auto& am = e->createObject("AudioManager").addComponent<AudioManager>();
  run(*e, 1);
  EXPECT_EQ(AudioManager::This(), &am);
  auto clip = e->system<hp::AudioSystem>().clip("clap");
  // The three calls come without a frame between them, so no source is free for the next one and
  // the pool needs three.
  for (int i = 0; i < 3; ++i) am.PlaySound_2D(clip);
  EXPECT_EQ(am.poolSize(), 3u);
  // Waits a little longer than the clip lasts, so all three sources have finished before the next
  // sound asks for one.
  hp::test::runFor(*e, clip->length() + 0.2);
  am.PlaySound_2D(clip);
  EXPECT_EQ(am.poolSize(), 3u);
  // Looping sounds get sources of their own outside the pool. Three pooled sources plus two loops
  // make the five components counted below.
  am.PlaySound_2D_Loop(clip);
  am.PlaySound_2D_Loop(clip);
  EXPECT_EQ(am.poolSize(), 3u);
  EXPECT_EQ(am.sourcesObject()->getComponents<hp::AudioSource>().size(), 5u);
  EXPECT_EQ(am.sourcesObject()->name(), "AudioSources");
}

TEST(CameraScreenshots, NamesNeverOverwriteAndHeadlessCapturesNothing) {
  hp::test::TempDir dir;
  // The environment belongs to the whole process, so it must be set before the component starts
  // and is unset at the end for the tests that follow.
  setenv("XDG_DESKTOP_DIR", dir.path().c_str(), 1);
  auto base = (dir.path() / "2688x1242").string();
  EXPECT_EQ(CameraScreenshots::FreeName(base).filename(), "2688x1242.png");
  std::ofstream(base + ".png") << "x";
  // A suffix is added to the last name tried instead of a number being raised, so the third name
  // is "_1_1" and not "_2".
  EXPECT_EQ(CameraScreenshots::FreeName(base).filename(), "2688x1242_1.png");
  std::ofstream(base + "_1.png") << "x";
  EXPECT_EQ(CameraScreenshots::FreeName(base).filename(), "2688x1242_1_1.png");

  auto e = makeEngine();
  e->createObject("shots").addComponent<CameraScreenshots>();
  run(*e, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Screenshots"));  // made at start
  e->input().pressKey(hp::Key::U);
  run(*e, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "Screenshots"));  // no game view: nothing written
  unsetenv("XDG_DESKTOP_DIR");
}

// Replaces the engine's view size and capture hooks, so the naming can be tested through the real
// key press without a window.
TEST(CameraScreenshots, CapturesWithTheGameViewSizeInTheName) {
  hp::test::TempDir dir;
  setenv("XDG_DESKTOP_DIR", dir.path().c_str(), 1);
  auto e = makeEngine();
  std::vector<std::filesystem::path> shots;
  e->screen.gameViewSize = [] { return hp::Vec2{2688, 1242}; };
  e->screen.capture = [&](const std::filesystem::path& p, hp::Engine::CaptureDone) {
    shots.push_back(p);
    std::ofstream(p) << "png";
  };
  e->createObject("shots").addComponent<CameraScreenshots>();
  // The key is released for a frame between shots so that each round is a new press and not one
  // held key.
  for (int i = 0; i < 3; ++i) {
    e->input().pressKey(hp::Key::U);
    run(*e, 1);
    e->input().releaseKey(hp::Key::U);
    run(*e, 1);
  }
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0], dir.path() / "Screenshots/2688x1242.png");
  EXPECT_EQ(shots[2], dir.path() / "Screenshots/2688x1242_1_1.png");
  unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
