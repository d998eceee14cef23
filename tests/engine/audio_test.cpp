// Clips, sources and the audio clock: sounds end on time in real time, hold under the pauses, stop with
// their objects; built-in clips are stable; sound files load; the device opens or says why not.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::AudioClip;
using hp::AudioSource;
using hp::AudioSystem;
using hp::ClipPtr;
using hp::Log;
using hp::test::makeEngine;
using hp::test::run;

ClipPtr tone(double seconds, int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->name = "tone";
  c->channels = channels;
  c->samples.assign(std::size_t(seconds * AudioClip::kSampleRate) * std::size_t(channels), 0.25f);
  return c;
}

// Frames of 1/60 s until the source falls silent; -1 if it still plays after `limit`.
int framesUntilSilent(hp::Engine& e, AudioSource& s, int limit = 1000) {
  for (int i = 1; i <= limit; ++i) {
    e.frame(1.0f / 60);
    if (!s.isPlaying()) return i;
  }
  return -1;
}

class Audio : public ::testing::Test {
 protected:
  AudioSource& source(const char* name = "Speaker") { return engine->createObject(name).addComponent<AudioSource>(); }

  std::unique_ptr<hp::Engine> engine = makeEngine();
  AudioSystem& audio = engine->system<AudioSystem>();
};

TEST_F(Audio, ClipPlaysToItsEndInRealTimeWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.0f, 2.5f}) {
    SCOPED_TRACE(scale);
    engine->time().timeScale = scale;
    AudioSource& s = source();
    s.clip = tone(0.5);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    run(*engine, 15);
    EXPECT_NEAR(s.time(), 0.25, 1e-4);
    EXPECT_EQ(framesUntilSilent(*engine, s), 15);  // 0.5 s at 60 frames a second
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(audio.voiceCount(), 0u);
  }
}

TEST_F(Audio, LoopKeepsPlayingAndWrapsItsTimeUntilStopped) {
  AudioSource& s = source();
  s.clip = tone(0.5);
  s.loop = true;
  s.play();
  run(*engine, 100);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), std::fmod(100.0 / 60, 0.5), 1e-4);
  s.play();  // restarts from the beginning, still one voice
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_EQ(audio.voiceCount(), 1u);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(Audio, EitherPauseHoldsEveryVoiceWhereItIsAndResumes) {
  struct Case {
    const char* name;
    std::function<void(AudioSystem&, bool)> pause;
    std::function<bool(const AudioSystem&)> paused;
  };
  const Case cases[] = {
      {"listener", [](AudioSystem& a, bool p) { a.setListenerPaused(p); }, [](const AudioSystem& a) { return a.listenerPaused(); }},
      {"application", [](AudioSystem& a, bool p) { a.setApplicationPaused(p); },
       [](const AudioSystem& a) { return a.applicationPaused(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& s = source();
    s.clip = tone(0.5);
    s.play();
    run(*engine, 10);
    c.pause(audio, true);
    EXPECT_TRUE(c.paused(audio));
    AudioSource& late = source("Late");
    late.clip = tone(0.5);
    late.play();  // started under the pause: held from its first sample
    run(*engine, 200);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 10.0 / 60, 1e-4);
    EXPECT_EQ(late.time(), 0.0f);
    c.pause(audio, false);
    EXPECT_EQ(framesUntilSilent(*engine, s), 20);
    EXPECT_TRUE(late.isPlaying());
    late.stop();
  }
}

TEST_F(Audio, ThePausesAreIndependent) {
  AudioSource& s = source();
  s.clip = tone(0.5);
  s.play();
  audio.setListenerPaused(true);
  audio.setApplicationPaused(true);
  audio.setApplicationPaused(false);  // focus back, sound still off
  run(*engine, 10);
  EXPECT_EQ(s.time(), 0.0f);
  audio.setListenerPaused(false);
  run(*engine, 10);
  EXPECT_NEAR(s.time(), 10.0 / 60, 1e-4);
}

TEST_F(Audio, VolumeIsClampedToZeroToOne) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}, {inf, 1}, {-inf, 0}, {std::nanf(""), 0}};
  AudioSource& s = source();
  EXPECT_EQ(s.volume(), 1.0f);
  for (auto c : cases) {
    s.setVolume(c.in);
    EXPECT_EQ(s.volume(), c.out) << "set " << c.in;
  }
}

TEST_F(Audio, SourceStopsWhenItOrItsObjectGoes) {
  const struct {
    const char* name;
    std::function<void(hp::Engine&, AudioSource&)> act;
  } cases[] = {
      {"object deactivated", [](hp::Engine&, AudioSource& s) { s.gameObject().setActive(false); }},
      {"parent deactivated", [](hp::Engine&, AudioSource& s) { s.gameObject().parent()->setActive(false); }},
      {"source disabled", [](hp::Engine&, AudioSource& s) { s.setEnabled(false); }},
      {"object destroyed", [](hp::Engine& e, AudioSource& s) { e.destroy(s.gameObject()); }},
      {"parent destroyed", [](hp::Engine& e, AudioSource& s) { e.destroy(*s.gameObject().parent()); }},
      {"source destroyed", [](hp::Engine& e, AudioSource& s) { e.destroy(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hp::GameObject& parent = engine->createObject("Room");
    AudioSource& s = engine->createObject("Speaker", &parent).addComponent<AudioSource>();
    s.clip = tone(0.5);
    s.loop = true;
    s.play();
    s.playOneShot(tone(0.5));
    ASSERT_EQ(audio.voiceCount(), 2u);
    c.act(*engine, s);
    EXPECT_EQ(audio.voiceCount(), 0u);
    run(*engine, 1);
  }
}

TEST_F(Audio, PlayOnADisabledSourceOrInactiveObjectDoesNothingButSaysSo) {
  const struct {
    const char* name;
    std::function<void(AudioSource&)> silence;
  } cases[] = {
      {"inactive object", [](AudioSource& s) { s.gameObject().setActive(false); }},
      {"disabled source", [](AudioSource& s) { s.setEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& s = source();
    s.clip = tone(0.5);
    c.silence(s);
    const auto mark = Log::get().mark();
    s.play();
    s.playOneShot(tone(0.5));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
    EXPECT_EQ(Log::get().count("is disabled or its object is inactive", mark), 2u);
  }
}

TEST_F(Audio, PlayWithoutAClipDoesNothingButSaysSo) {
  AudioSource& s = source();
  const auto mark = Log::get().mark();
  s.play();
  s.clip = std::make_shared<AudioClip>();
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(Log::get().count("nothing to play on 'Speaker'", mark), 2u);
}

TEST_F(Audio, PlayOnAwakeStartsTheClipEachTimeTheSourceIsEnabled) {
  hp::GameObject& g = engine->createObject("Mop");
  g.setActive(false);
  AudioSource& s = g.addComponent<AudioSource>();
  s.clip = tone(0.5);
  s.loop = true;
  s.playOnAwake = true;
  EXPECT_FALSE(s.isPlaying());
  g.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  run(*engine, 10);
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
}

// Three sounds started a third of a clip apart end a third of a clip apart, on one source or on three.
TEST_F(Audio, OverlappingSoundsAreTrackedAndEndEachAtItsOwnTime) {
  for (bool oneSource : {true, false}) {
    SCOPED_TRACE(oneSource ? "one-shots on one source" : "three sources");
    std::vector<AudioSource*> sources = {&source("A")};
    if (!oneSource) sources.push_back(&source("B")), sources.push_back(&source("C"));
    for (int i = 0; i < 3; ++i) {
      AudioSource& s = *sources[oneSource ? 0 : std::size_t(i)];
      s.clip = tone(0.5);
      oneSource ? s.playOneShot(tone(0.5)) : s.play();
      EXPECT_EQ(audio.voiceCount(), std::size_t(i + 1));
      run(*engine, 10);
    }
    // Started at frames 0, 10 and 20; each lasts 30 frames; 30 have gone.
    for (std::size_t left : {2u, 1u, 0u}) {
      EXPECT_EQ(audio.voiceCount(), left);
      if (!oneSource) {
        EXPECT_FALSE(sources[2 - left]->isPlaying());
      }
      EXPECT_EQ(sources.back()->isPlaying(), left > 0);
      run(*engine, 10);
    }
  }
}

TEST_F(Audio, PlayRestartsTheClipButLeavesOneShotsAlone) {
  AudioSource& s = source();
  s.clip = tone(0.5);
  s.playOneShot(tone(1.0));
  s.play();
  run(*engine, 20);
  s.play();
  EXPECT_EQ(audio.voiceCount(), 2u);
  EXPECT_EQ(framesUntilSilent(*engine, s), 40);  // the one-shot's second left
}

// ---------------------------------------------------------------- clips

TEST_F(Audio, EveryGameSoundHasABuiltInClipThatIsAudibleBoundedAndStable) {
  const char* gameSounds[] = {"clap", "step", "door_open", "door_close", "notebook", "pickup_slow",
                              "pickup_freeze", "spray", "button", "coins", "mop", "jump_rope",
                              "alarm", "win", "lose", "whistle"};
  const auto mark = Log::get().mark();
  for (const char* name : gameSounds) {
    SCOPED_TRACE(name);
    ClipPtr c = hp::synthesizeClip(name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->channels, 1);
    EXPECT_GT(c->length(), 0.02);
    EXPECT_LT(c->length(), 2.0);
    float peak = 0;
    for (float v : c->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_EQ(hp::synthesizeClip(name)->samples, c->samples);  // the same sound on every run
    ClipPtr library = audio.clip(name);
    EXPECT_EQ(audio.clip(name), library);  // made once
  }
  EXPECT_TRUE(Log::get().since(mark).empty());
}

TEST_F(Audio, UnknownClipIsABeepWithOneWarning) {
  const auto mark = Log::get().mark();
  ClipPtr a = audio.clip("trumpet");
  ClipPtr b = audio.clip("trumpet");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name, "trumpet");
  EXPECT_GT(a->frames(), 0u);
  EXPECT_EQ(Log::get().count("no clip named 'trumpet'", mark), 1u);
}

TEST_F(Audio, BadClipNamesAreRefusedWithOneErrorEach) {
  const std::string names[] = {"", "../../etc/passwd", "sub/clap", "line\nbreak", std::string(65, 'a'), "clap.wav"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto mark = Log::get().mark();
    ClipPtr c = audio.clip(name);
    audio.clip(name);
    ASSERT_TRUE(c);
    EXPECT_GT(c->frames(), 0u);
    auto lines = Log::get().since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, hp::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("bad clip name"), std::string::npos);
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
  }
}

// ---------------------------------------------------------------- sound files

void writeWav(const std::filesystem::path& file, int rate, int channels, int frames) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = std::uint32_t(frames * channels * 2);
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(std::uint16_t(channels)), u32(std::uint32_t(rate)), u32(std::uint32_t(rate * channels * 2));
  u16(std::uint16_t(channels * 2)), u16(16);
  out.write("data", 4), u32(bytes);
  for (int i = 0; i < frames * channels; ++i) u16(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.05))));
}

class AudioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("hp_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "audio");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  AudioSystem& audio() { return engine->system<AudioSystem>(); }

  std::filesystem::path root;
  std::unique_ptr<hp::Engine> engine;
};

TEST_F(AudioFiles, WavFilesAreConvertedToTheEngineRate) {
  const struct {
    const char* name;
    int rate, channels, frames;
    double seconds;
  } cases[] = {{"bell_mono", 22050, 1, 6615, 0.3}, {"bell_stereo", 44100, 2, 22050, 0.5}, {"clap", 48000, 1, 4800, 0.1}};
  for (auto c : cases) writeWav(root / "audio" / (std::string(c.name) + ".wav"), c.rate, c.channels, c.frames);
  engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
  const auto mark = Log::get().mark();
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ClipPtr clip = audio().clip(c.name);
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_NEAR(clip->length(), c.seconds, 0.002);
    float peak = 0;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 8000.0f / 32768, 0.02f);
  }
  EXPECT_TRUE(Log::get().since(mark).empty());  // a file wins over the built-in clap without a word
}

TEST_F(AudioFiles, BrokenWavFileFallsBackToTheBuiltInSoundWithOneError) {
  for (const char* content : {"", "RIFF\x04\0\0\0WAVE", "not a sound file at all"}) {
    SCOPED_TRACE(content);
    std::ofstream(root / "audio" / "clap.wav", std::ios::binary) << content;
    engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
    const auto mark = Log::get().mark();
    ClipPtr clip = audio().clip("clap");
    EXPECT_EQ(clip->samples, hp::synthesizeClip("clap")->samples);
    EXPECT_EQ(Log::get().count("audio: cannot read", mark), 1u);
    EXPECT_EQ(Log::get().since(mark).size(), 1u);
  }
}

// ---------------------------------------------------------------- the device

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

TEST_F(Audio, DeviceThatCannotOpenLeavesOneLineAndTheClockStillRuns) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  const auto mark = Log::get().mark();
  EXPECT_FALSE(audio.openDevice());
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

// On SDL's dummy driver the mixer really runs: a clip reaches the mix, the listener pause holds the
// channels, and the channel is stopped when the clock says the clip is over. Where even the dummy
// driver is missing, the test only passes if the fallback line was logged.
TEST_F(Audio, SdlMixerPlaysAClipToItsEndOnTheSameClock) {
  const bool dummyOpens = sdlDummyAudioOpens();
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const auto mark = Log::get().mark();
  const bool opened = audio.openDevice();
  const std::size_t fallback = Log::get().count("audio: no sound device (", mark);
  AudioSource& s = source();
  s.clip = tone(2.0, 2);
  if (!opened) {
    ASSERT_FALSE(dummyOpens) << "SDL opens its dummy driver here, yet the engine fell back to silence";
    ASSERT_EQ(fallback, 1u) << "openDevice failed without logging the fallback line";
    RecordProperty("backend", "silent fallback");
    s.play();
    EXPECT_EQ(framesUntilSilent(*engine, s), 120);
    return;
  }
  EXPECT_EQ(fallback, 0u);
  EXPECT_STREQ(audio.backendName(), "sdl_mixer");
  EXPECT_TRUE(audio.openDevice());  // already open: stays as it is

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

TEST_F(Audio, OnlyOneEngineCanHoldTheSoundDevice) {
  if (!sdlDummyAudioOpens()) GTEST_SKIP() << "SDL has no dummy audio driver on this machine";
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(audio.openDevice());
  auto other = makeEngine();
  const auto mark = Log::get().mark();
  EXPECT_FALSE(other->system<AudioSystem>().openDevice());
  EXPECT_EQ(Log::get().count("audio: no sound device (the sound device is already open in this process)", mark), 1u);
}

}  // namespace
