// The sound device: it opens or says why not, the mixer follows the engine's audio clock, only one
// engine in a process holds it, and what it mixes is checked sample by sample in the file SDL's disk
// driver writes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "tests/support/audio_clock.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::AudioSource;
using hp::AudioSystem;
using hp::Log;
using hp::openSoundDevice;
using hp::SdlAudioBackend;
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

bool sdlHasAudioDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (name == SDL_GetAudioDriver(i)) return true;
  return false;
}

SdlAudioBackend& deviceOf(AudioSystem& audio) {
  return const_cast<SdlAudioBackend&>(dynamic_cast<const SdlAudioBackend&>(audio.backend()));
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
  EXPECT_STREQ(audio.backendName(), "sdl_audio");
}

// On SDL's dummy driver the mixer really runs: the device's voice is stopped when the engine's clock
// says the clip is over, and a crowd of voices all get one. Where even the dummy driver is missing,
// the test only passes if the fallback line was logged.
TEST_F(SoundDevice, PlaysAClipToItsEndOnTheSameClock) {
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
  EXPECT_STREQ(audio.backendName(), "sdl_audio");
  EXPECT_TRUE(openSoundDevice(audio));  // already open: stays as it is
  SdlAudioBackend& device = deviceOf(audio);

  s.play();
  EXPECT_EQ(device.voiceCount(), 1u);
  EXPECT_EQ(framesUntilSilent(*engine, s), 120);  // far quicker than 2 s of real time
  EXPECT_EQ(device.voiceCount(), 0u);

  // Far more voices than a mixer of fixed channels would start with.
  AudioSource& crowd = source("Crowd");
  for (int i = 0; i < 40; ++i) crowd.playOneShot(audio.clip("mop"));
  EXPECT_EQ(device.voiceCount(), 40u);
  crowd.stop();
  EXPECT_EQ(device.voiceCount(), 0u);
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

// ---------------------------------------------------------------- what the device is given

struct Frame {
  std::int16_t left, right;
  bool silent() const { return left == 0 && right == 0; }
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) { return os << '(' << f.left << ", " << f.right << ')'; }

constexpr std::size_t kBlock = 1024;  // frames the device asks for at a time

// A clip whose 16-bit samples are exactly value(frame, side) on both channels' side (mono: side 0).
hp::ClipPtr pcmClip(int channels, std::size_t frames, const std::function<int(std::size_t, int)>& value) {
  auto c = std::make_shared<hp::AudioClip>();
  c->name = "pcm";
  c->channels = channels;
  for (std::size_t f = 0; f < frames; ++f)
    for (int side = 0; side < channels; ++side) c->samples.push_back(float(value(f, side)) / 32767);
  return c;
}

bool waitUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done())
    if (std::chrono::steady_clock::now() > until) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

// The backend on SDL's disk driver, which writes every frame the device is given to a file, at the
// pace of a real device.
class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sdlHasAudioDriver("disk")) GTEST_SKIP() << "SDL has no disk audio driver on this machine";
    std::string error;
    device = SdlAudioBackend::open(error);
    ASSERT_TRUE(device) << error;
  }

  // Waits until at least `frames` more have been written (past what stdio may still hold back).
  void recordMore(std::size_t frames) {
    const auto bytes = [&] { return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0; };
    const auto want = bytes() + (frames + 4 * kBlock) * sizeof(Frame);
    ASSERT_TRUE(waitUntil([&] { return bytes() >= want; })) << "the disk driver stopped writing";
  }
  void playOut() {
    ASSERT_TRUE(waitUntil([&] { return device->voiceCount() == 0; })) << "voices still playing";
    recordMore(2 * kBlock);
  }

  // Closes the device and gives what it was given, from the first frame that was not silence.
  std::vector<Frame> heard() {
    device.reset();
    std::ifstream in(file, std::ios::binary);
    std::vector<Frame> all;
    for (Frame f; in.read(reinterpret_cast<char*>(&f), sizeof f);) all.push_back(f);
    auto first = std::find_if(all.begin(), all.end(), [](const Frame& f) { return !f.silent(); });
    return {first, all.end()};
  }

  hp::test::TempDir dir;
  std::filesystem::path file = dir / "sound.raw";
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv output{"SDL_DISKAUDIOFILE", file.c_str()};
  std::unique_ptr<SdlAudioBackend> device;
};

// Voices started while paused wait at their first frame and then start together: each at its volume,
// summed, saturated at 16 bits, mono on both sides, each voice forgotten once it ends.
TEST_F(Recording, VoicesSumAtTheirVolumesAndSaturate) {
  auto ramp = pcmClip(1, 2000, [](std::size_t f, int) { return 8 * int(f + 1); });
  auto half = pcmClip(2, 1000, [](std::size_t, int side) { return side == 0 ? 10000 : -10000; });
  auto loud = pcmClip(2, 500, [](std::size_t, int side) { return side == 0 ? 24575 : -24575; });
  device->setPaused(true);
  device->start(ramp, 1.0f, false);
  device->start(half, 0.5f, false);
  device->start(loud, 1.0f, false);
  device->start(loud, 1.0f, false);
  recordMore(2 * kBlock);
  EXPECT_EQ(device->voiceCount(), 4u) << "the pause let voices run";
  device->setPaused(false);
  playOut();
  const auto got = heard();
  ASSERT_GE(got.size(), 2000 + kBlock);
  std::size_t wrong = 0;
  for (std::size_t f = 0; f < got.size(); ++f) {
    const int r = f < 2000 ? 8 * int(f + 1) : 0, h = f < 1000 ? 5000 : 0, l = f < 500 ? 2 * 24575 : 0;
    const Frame want{std::int16_t(std::min(r + h + l, 32767)), std::int16_t(std::max(r - h - l, -32768))};
    if (got[f] != want && wrong++ < 5) ADD_FAILURE() << "frame " << f << ": " << got[f] << ", want " << want;
  }
  EXPECT_EQ(wrong, 0u);
}

// A loop plays on, holds its place through a pause and goes quiet when stopped; an id whose voice
// ended reaches nothing, not even the voice started after it.
TEST_F(Recording, ALoopHoldsItsPlaceThroughAPauseUntilStopped) {
  const std::size_t cycle = 301;  // prime to the device's block, so a pause that ran on would show
  auto blip = pcmClip(1, 100, [](std::size_t, int) { return 1000; });
  auto ramp = pcmClip(1, cycle, [](std::size_t f, int) { return 8 * int(f + 1); });
  const auto ended = device->start(blip, 1.0f, false);
  ASSERT_TRUE(waitUntil([&] { return device->voiceCount() == 0; }));
  const auto loop = device->start(ramp, 1.0f, true);
  device->stop(ended);
  device->setVolume(ended, 0.0f);
  EXPECT_EQ(device->voiceCount(), 1u);
  recordMore(2 * cycle);
  device->setPaused(true);
  recordMore(2 * kBlock);
  device->setPaused(false);
  recordMore(2 * cycle);
  EXPECT_EQ(device->voiceCount(), 1u) << "the loop ended";
  device->stop(loop);
  EXPECT_EQ(device->voiceCount(), 0u);
  recordMore(2 * kBlock);
  const auto got = heard();

  ASSERT_GE(got.size(), 100u);
  for (std::size_t f = 0; f < 100; ++f) ASSERT_EQ(got[f], (Frame{1000, 1000})) << "frame " << f;
  std::size_t sounded = 0, gaps = 0, longestGap = 0, gap = 0;
  for (std::size_t f = 100; f < got.size(); ++f) {
    if (got[f].silent()) {
      ++gap;
      continue;
    }
    gaps += sounded > 0 && gap > 0;
    longestGap = sounded > 0 ? std::max(longestGap, gap) : longestGap;
    gap = 0;
    const std::int16_t want = std::int16_t(8 * (sounded++ % cycle + 1));
    ASSERT_EQ(got[f], (Frame{want, want})) << "frame " << f << ", the loop's " << sounded << "th";
  }
  EXPECT_GE(sounded, 4 * cycle);
  EXPECT_EQ(gaps, 1u) << "the loop sounds before and after the pause, and nowhere else stops";
  EXPECT_GE(longestGap, kBlock);
  EXPECT_GE(gap, kBlock) << "the stopped loop went on";
}

// No voice is dropped for want of a channel: forty at once all sound, to the sample.
TEST_F(Recording, FortyVoicesAllSound) {
  auto quiet = pcmClip(1, 200, [](std::size_t, int) { return 100; });
  device->setPaused(true);
  for (int i = 0; i < 40; ++i) ASSERT_NE(device->start(quiet, 1.0f, false), 0u);
  device->setPaused(false);
  playOut();
  const auto got = heard();
  ASSERT_GE(got.size(), 200 + kBlock);
  for (std::size_t f = 0; f < got.size(); ++f)
    ASSERT_EQ(got[f], (f < 200 ? Frame{4000, 4000} : Frame{0, 0})) << "frame " << f;
}

}  // namespace
