// The sound device: it opens or says why not, the mixer follows the engine's audio clock, and only
// one engine in a process holds it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl_mixer_backend.h"
#include "engine/core/log.h"
#include "tests/support/audio_clock.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::AudioSource;
using hp::AudioSystem;
using hp::Log;
using hp::openSoundDevice;
using hp::test::framesUntilSilent;
using hp::test::makeEngine;
using hp::test::tone;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() { old_.empty() ? ::unsetenv(name_) : ::setenv(name_, old_.c_str(), 1); }

 private:
  const char* name_;
  std::string old_;
};

// Whether SDL opens its dummy audio driver on this machine at all, asked of SDL directly: only where it
// cannot may a sound test fall back or skip; anywhere else a silent engine is the engine's own fault.
bool sdlDummyAudioOpens() {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device) SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device != 0;
}

std::atomic<long> gLoudBytes{0};

void countLoud(void*, Uint8* stream, int len) {
  long loud = 0;
  for (int i = 0; i < len; ++i) loud += stream[i] != 0;
  gLoudBytes += loud;
}

// Whether the mixer delivered sound to the device within a couple of seconds of real time.
bool deviceHearsSound() {
  gLoudBytes = 0;
  Mix_SetPostMix(countLoud, nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (gLoudBytes == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Mix_SetPostMix(nullptr, nullptr);
  return gLoudBytes > 0;
}

using SoundDevice = hp::test::AudioFixture;

TEST_F(SoundDevice, ThatCannotOpenLeavesOneLineAndTheClockStillRuns) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  const auto mark = Log::get().mark();
  EXPECT_FALSE(openSoundDevice(audio));
  EXPECT_STREQ(audio.backendName(), "silent");
  auto lines = Log::get().since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("audio: no sound device (", 0), 0u) << lines[0].text;
  EXPECT_NE(lines[0].text.find("), running silent"), std::string::npos);
  AudioSource& s = source();
  s.clip = tone(0.5);
  s.play();
  EXPECT_EQ(framesUntilSilent(*engine, s), 30);
}

// SDL's disk driver starts and then fails to open where it cannot write its file: the device stays
// closed, and a later try that can write opens it.
TEST_F(SoundDevice, ThatWouldNotOpenOpensOnALaterTry) {
  hp::test::TempDir dir;
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  {
    ScopedEnv file("SDL_DISKAUDIOFILE", (dir.path() / "no_such_folder/sound.raw").c_str());
    const auto mark = Log::get().mark();
    EXPECT_FALSE(openSoundDevice(audio));
    EXPECT_EQ(Log::get().count("audio: no sound device (", mark), 1u);
    EXPECT_STREQ(audio.backendName(), "silent");
  }
  ScopedEnv file("SDL_DISKAUDIOFILE", (dir.path() / "sound.raw").c_str());
  EXPECT_TRUE(openSoundDevice(audio));
  EXPECT_STREQ(audio.backendName(), "sdl_mixer");
}

// On SDL's dummy driver the mixer really runs: a clip reaches the mix, the listener pause holds the
// channels, and the channel is stopped when the clock says the clip is over. Where even the dummy
// driver is missing, the test only passes if the fallback line was logged.
TEST_F(SoundDevice, SdlMixerPlaysAClipToItsEndOnTheSameClock) {
  const bool dummyOpens = sdlDummyAudioOpens();
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const auto mark = Log::get().mark();
  const bool opened = openSoundDevice(audio);
  const std::size_t fallback = Log::get().count("audio: no sound device (", mark);
  AudioSource& s = source();
  s.clip = tone(2.0, 2);
  if (!opened) {
    ASSERT_FALSE(dummyOpens) << "SDL opens its dummy driver here, yet the engine fell back to silence";
    ASSERT_EQ(fallback, 1u) << "openSoundDevice failed without logging the fallback line";
    RecordProperty("backend", "silent fallback");
    s.play();
    EXPECT_EQ(framesUntilSilent(*engine, s), 120);
    return;
  }
  EXPECT_EQ(fallback, 0u);
  EXPECT_STREQ(audio.backendName(), "sdl_mixer");
  EXPECT_TRUE(openSoundDevice(audio));  // already open: stays as it is

  s.play();
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_TRUE(deviceHearsSound());
  audio.setListenerPaused(true);
  EXPECT_EQ(Mix_Paused(-1), 1);
  audio.setListenerPaused(false);
  EXPECT_EQ(Mix_Paused(-1), 0);
  s.setVolume(0.5f);
  EXPECT_EQ(framesUntilSilent(*engine, s), 120);  // far quicker than 2 s of real time
  EXPECT_EQ(Mix_Playing(-1), 0);

  // More voices than the first channels: the mixer grows instead of dropping sounds.
  AudioSource& crowd = source("Crowd");
  for (int i = 0; i < 40; ++i) crowd.playOneShot(audio.clip("mop"));
  EXPECT_EQ(Mix_Playing(-1), 40);
  crowd.stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundDevice, OnlyOneEngineCanHoldIt) {
  if (!sdlDummyAudioOpens()) GTEST_SKIP() << "SDL has no dummy audio driver on this machine";
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(openSoundDevice(audio));
  auto other = makeEngine();
  const auto mark = Log::get().mark();
  EXPECT_FALSE(openSoundDevice(other->system<AudioSystem>()));
  EXPECT_EQ(Log::get().count("audio: no sound device (the sound device is already open in this process)", mark), 1u);
}

}  // namespace
