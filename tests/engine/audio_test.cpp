// Clips, sources and the audio clock: sounds end on time in real time, hold under the pauses, stop with
// their objects; recipe clips are stable; sound files load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "tests/support/audio_clock.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::AudioClip;
using hp::AudioSource;
using hp::AudioSystem;
using hp::ClipPtr;
using hp::Log;
using hp::test::framesUntilSilent;
using hp::test::makeEngine;
using hp::test::run;
using hp::test::tone;

using Audio = hp::test::AudioFixture;

// Two notes, the second over the first's tail: 0.3 s long, peaking at 0.6.
const hp::ClipRecipe kChime = {{hp::Wave::Sine, 880, 880, 0, 0.09f, 0.6f, 0.004f, 2},
                               {hp::Wave::Triangle, 1320, 990, 0.08f, 0.22f, 0.5f, 0.004f, 2}};

// Runs one half-second tone under normal, stopped and fast game time and expects the same progress
// each time, because the audio clock follows the frame's real duration and not the scaled one.
TEST_F(Audio, ClipPlaysToItsEndInRealTimeWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.0f, 2.5f}) {
    SCOPED_TRACE(scale);
    // A scale of 0 stops game time altogether, so a clock fed with scaled time would leave the
    // voice at 0 and the frame counts below would not hold.
    engine->time().timeScale = scale;
    AudioSource& s = source();
    s.clip = tone(0.5);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    run(*engine, 15);
    // 15 frames of 1/60 s make 0.25 s, half of the clip, which leaves the other 15 frames for the
    // count that follows.
    EXPECT_NEAR(s.time(), 0.25, 1e-4);
    EXPECT_EQ(framesUntilSilent(*engine, s), 15);  // 0.5 s at 60 frames a second
    // A source that has run out reads 0 again, not the length of its clip, and its voice is gone
    // from the system's count.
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
  // 100 frames are about 1.667 s: three full rounds of 0.5 s and 0.167 s into the fourth, so the
  // time stays below the clip's length.
  EXPECT_NEAR(s.time(), std::fmod(100.0 / 60, 0.5), 1e-4);
  s.play();  // restarts from the beginning, still one voice
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_EQ(audio.voiceCount(), 1u);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
}

// Both pauses go through the same steps by way of a table of setter and getter pairs, so a
// difference between them shows up under the name of the failing case.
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
    // 200 frames are over 3 s, several times the clip's length, so a voice that still advanced
    // under the pause would have ended by now.
    run(*engine, 200);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 10.0 / 60, 1e-4);
    EXPECT_EQ(late.time(), 0.0f);
    c.pause(audio, false);
    // 10 of the clip's 30 frames were played before the pause, so 20 remain; the held time is
    // neither skipped nor counted.
    EXPECT_EQ(framesUntilSilent(*engine, s), 20);
    // The late sound began to move at the resume and has had 20 of its 30 frames, so it must
    // outlast the first one; it is stopped by hand so that it does not sound on into the next
    // case.
    EXPECT_TRUE(late.isPlaying());
    late.stop();
  }
}

TEST_F(Audio, ThePausesAreIndependent) {
  AudioSource& s = source();
  s.clip = tone(0.5);
  s.play();
  // Sound runs when neither switch is set. Releasing the application pause must not clear the
  // listener pause, or regaining focus would turn on sound that the player had switched off.
  audio.setListenerPaused(true);
  audio.setApplicationPaused(true);
  audio.setApplicationPaused(false);  // focus back, sound still off
  run(*engine, 10);
  EXPECT_EQ(s.time(), 0.0f);
  audio.setListenerPaused(false);
  // The first 10 frames were held and count for nothing, so the time after these 10 is 10/60 s and
  // not 20/60 s.
  run(*engine, 10);
  EXPECT_NEAR(s.time(), 10.0 / 60, 1e-4);
}

TEST_F(Audio, VolumeIsClampedToZeroToOne) {
  const float inf = std::numeric_limits<float>::infinity();
  // NaN compares false with both bounds, so a plain min and max or std::clamp can let it through;
  // it has to come out as silence. The infinities go to the nearer bound.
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

// What the backend was told of each voice's volume, last word first.
class VolumeBackend final : public hp::AudioBackend {
 public:
  // The map belongs to the test and is held by reference, because the backend itself is moved into
  // the audio system and the test keeps no handle to it.
  explicit VolumeBackend(std::map<VoiceId, float>& volumes) : volumes_(volumes) {}
  const char* name() const override { return "volumes"; }
  VoiceId start(const ClipPtr&, float volume, bool) override {
    // Entries are not erased, so the size only grows and the ids come out as 1, 2, 3 in the order
    // of the starts; the test looks voices up by these numbers.
    VoiceId id = volumes_.size() + 1;
    volumes_[id] = volume;
    return id;
  }
  // Leaves the entry in place: the last volume stays readable, and the next id cannot repeat one
  // that was handed out.
  void stop(VoiceId) override {}
  void setVolume(VoiceId voice, float volume) override { volumes_[voice] = volume; }
  void setPaused(bool) override {}

 private:
  std::map<VoiceId, float>& volumes_;
};

// A voice's volume is a product: the source's own volume, the one-shot's scale, then the two
// player volumes. The backend records what it is told, so the test sees that a change reaches
// voices that are already running.
TEST_F(Audio, ThePlayersVolumesScaleEveryVoiceAlsoOnesAlreadySounding) {
  std::map<hp::AudioBackend::VoiceId, float> sent;
  audio.useBackend(std::make_unique<VolumeBackend>(sent));
  AudioSource& s = source();
  s.setVolume(0.8f);
  s.clip = tone(2);
  s.play();                      // voice 1
  s.playOneShot(tone(2), 0.5f);  // voice 2
  // Has to be sent on to both running voices at once, since no frame is run before the checks:
  // voice 1 goes to 0.8 * 0.5 * 0.25 = 0.1, and voice 2, with its extra one-shot scale of 0.5, to
  // 0.05.
  audio.setVolumes(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(sent[1], 0.8f * 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(sent[2], 0.8f * 0.5f * 0.5f * 0.25f);
  s.playOneShot(tone(2));  // voice 3, started under the new volumes
  EXPECT_FLOAT_EQ(sent[3], 0.8f * 0.5f * 0.25f);
  s.setVolume(1);  // the source's own volume still counts
  // With the source at 1 only the player volumes are left, 0.5 * 0.25 = 0.125; the earlier 0.8
  // must be replaced and not multiplied in again.
  EXPECT_FLOAT_EQ(sent[1], 0.5f * 0.25f);
  audio.setVolumes(std::nanf(""), 7);  // clamped as a source's volume is
  EXPECT_EQ(audio.masterVolume(), 0.0f);
  EXPECT_EQ(audio.effectsVolume(), 1.0f);
  // The NaN became a master volume of 0, which silences the voice whatever the other factors are.
  EXPECT_EQ(sent[1], 0.0f);
}

TEST_F(Audio, SourceStopsWhenItOrItsObjectGoes) {
  // Each act takes the source out of play in a different way, directly or through its object or
  // parent, and all must end in the same silence.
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
    // A looping voice has no end of its own, so if it was not stopped here it would sound on with
    // no source to control it.
    s.loop = true;
    s.play();
    s.playOneShot(tone(0.5));
    // One voice for the looping clip and one for the one-shot; an act that stopped only the clip
    // would leave 1 below.
    ASSERT_EQ(audio.voiceCount(), 2u);
    c.act(*engine, s);
    // Checked before another frame runs: the voices must stop inside the call itself, also for
    // destroy, whose removal of the object waits for the end of the frame.
    EXPECT_EQ(audio.voiceCount(), 0u);
    // Lets the pending destruction finish before the next case builds its own objects.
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
    // The mark limits the count to lines logged from here on, so lines from earlier cases or from
    // the set-up do not add to it.
    const auto mark = Log::get().mark();
    s.play();
    s.playOneShot(tone(0.5));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
    // Two lines, one for play and one for playOneShot: a refused call is reported each time, not
    // just the first.
    EXPECT_EQ(Log::get().count("is disabled or its object is inactive", mark), 2u);
  }
}

TEST_F(Audio, PlayWithoutAClipDoesNothingButSaysSo) {
  AudioSource& s = source();
  const auto mark = Log::get().mark();
  s.play();
  // A clip that exists but holds no samples is treated like no clip at all, hence two identical
  // lines: one for the null pointer and one for the empty clip.
  s.clip = std::make_shared<AudioClip>();
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(Log::get().count("nothing to play on 'Speaker'", mark), 2u);
}

TEST_F(Audio, PlayOnAwakeStartsTheClipEachTimeTheSourceIsEnabled) {
  hp::GameObject& g = engine->createObject("Mop");
  // The object is inactive before the source is added, so the clip and the flags can be filled in
  // before the source is first enabled; the activation below is what starts the sound.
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
  // 10 frames had been played before the source was disabled; enabling it starts the clip anew and
  // does not pick up where it stopped.
  EXPECT_EQ(s.time(), 0.0f);
}

// Three sounds started a third of a clip apart end a third of a clip apart, on one source or on three.
TEST_F(Audio, OverlappingSoundsAreTrackedAndEndEachAtItsOwnTime) {
  for (bool oneSource : {true, false}) {
    SCOPED_TRACE(oneSource ? "one-shots on one source" : "three sources");
    std::vector<AudioSource*> sources = {&source("A")};
    // With one source the list stays at a single entry, and the checks below use its last entry in
    // both modes.
    if (!oneSource) sources.push_back(&source("B")), sources.push_back(&source("C"));
    for (int i = 0; i < 3; ++i) {
      AudioSource& s = *sources[oneSource ? 0 : std::size_t(i)];
      s.clip = tone(0.5);
      // play on the same source would cut off the sound before it, so the overlap on one source
      // needs one-shots; separate sources can each use play.
      oneSource ? s.playOneShot(tone(0.5)) : s.play();
      EXPECT_EQ(audio.voiceCount(), std::size_t(i + 1));
      // Three rounds of 10 frames: the first sound is exactly 30 frames old when the loop ends,
      // which is its full length.
      run(*engine, 10);
    }
    // Started at frames 0, 10 and 20; each lasts 30 frames; 30 have gone.
    for (std::size_t left : {2u, 1u, 0u}) {
      EXPECT_EQ(audio.voiceCount(), left);
      if (!oneSource) {
        // The sources end in the order they began: with 2 voices left it is entry 0 that has gone
        // silent, with 1 left entry 1, with none left entry 2.
        EXPECT_FALSE(sources[2 - left]->isPlaying());
      }
      // The last entry is either the source that started last or the single source with all the
      // one-shots, so it plays as long as any voice is left.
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
  // The second play replaces the clip's own voice and leaves the one-shot running, so the count is
  // 2; a restart that only added a voice would give 3.
  EXPECT_EQ(audio.voiceCount(), 2u);
  // The restarted clip has 30 frames to go, but the one-shot has 60 - 20 = 40, and a source counts
  // as playing until its last voice has ended.
  EXPECT_EQ(framesUntilSilent(*engine, s), 40);  // the one-shot's second left
}

// ---------------------------------------------------------------- clips

// A recipe's clip is what synthesizeClip makes of it, made once per process for every engine, and
// made anew when an engine gives the name another recipe.
TEST_F(Audio, RecipeClipsAreMadeOnceAndFollowTheirRecipe) {
  const hp::ClipRecipe buzz = {{hp::Wave::Square, 220, 220, 0, 0.2f, 0.4f, 0.01f, 1},
                               {hp::Wave::Noise, 3000, 800, 0.1f, 0.2f, 0.3f, 0.01f, 2}};
  const auto mark = Log::get().mark();
  audio.addRecipe("chime", kChime);
  ClipPtr chime = audio.clip("chime");
  // Compares the pointers, not the samples: a second request must return the same clip and not an
  // equal copy.
  EXPECT_EQ(audio.clip("chime"), chime);
  EXPECT_EQ(chime->name, "chime");
  EXPECT_EQ(chime->channels, 1);
  // The second note starts at 0.08 s and lasts 0.22 s, so the clip ends at 0.3 s, well after the
  // first note's 0.09 s.
  EXPECT_NEAR(chime->length(), 0.3, 1e-3);
  float peak = 0;
  for (float v : chime->samples) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.6f, 0.05f);

  auto other = makeEngine();
  other->system<AudioSystem>().addRecipe("chime", kChime);
  EXPECT_EQ(other->system<AudioSystem>().clip("chime"), chime);  // shared across engines
  auto third = makeEngine();
  third->system<AudioSystem>().addRecipe("chime", buzz);
  // The name is already in use for the chime in this process, so a lookup by name alone would
  // return the wrong sound; the recipe has to be part of the match.
  ClipPtr buzzed = third->system<AudioSystem>().clip("chime");
  EXPECT_NE(buzzed->samples, chime->samples);
  // The recipe has a noise layer, so equal samples under another name mean that the noise repeats
  // exactly and does not depend on the clip's name.
  EXPECT_EQ(buzzed->samples, hp::synthesizeClip("other name", buzz)->samples);  // the same sound on every make
  EXPECT_EQ(hp::synthesizeClip("chime", kChime)->samples, chime->samples);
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
  // The empty name, path parts, a line break, 65 characters and a file ending are all refused. A
  // clip name is a bare word: the file is looked up in the audio folder with its ending added.
  const std::string names[] = {"", "../../etc/passwd", "sub/chime", "line\nbreak", std::string(65, 'a'), "chime.wav"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto mark = Log::get().mark();
    ClipPtr c = audio.clip(name);
    // The repeated request must stay silent in the log, or a sound played often under a bad name
    // would flood it.
    audio.clip(name);
    ASSERT_TRUE(c);
    EXPECT_GT(c->frames(), 0u);
    auto lines = Log::get().since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, hp::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("bad clip name"), std::string::npos);
    // The name with the line break must not bring that break into the log, where it could pass for
    // a second entry.
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
  }
}

// ---------------------------------------------------------------- sound files

// How a test file stores its samples: the WAV format code (1 integers, 3 floats, 2 ADPCM), the bits
// per sample, and whether the header is the extensible one (format code in its sub-format).
struct Encoding {
  // The defaults describe plain 16-bit integer samples; the tables below give the members by
  // position, as in {1, 24, true}.
  std::uint16_t code = 1, bits = 16;
  bool extensible = false;
};

// About 0.244 of full scale, which is 8000 in 16-bit units; every encoding is scaled from this one
// value, so the decoded sounds can be compared directly.
constexpr float kFilePeak = 8000.0f / 32768;

// A sine at kFilePeak in every channel, after an odd-sized chunk the reader must step over; `cut`
// bytes of samples are missing at the end, as in a file whose copy broke off.
void writeWav(const std::filesystem::path& file, int rate, int channels, int frames, Encoding enc = {}, int cut = 0) {
  std::ofstream out(file, std::ios::binary);
  // Writes the lowest n bytes of v, lowest byte first, as RIFF wants its numbers whatever the byte
  // order of the machine: put(40, 4) gives 28 00 00 00 in hex.
  auto put = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.put(char((v >> (8 * i)) & 0xFF));
  };
  // Whole bytes only. 4 bits give a width of 0, so that file has a header and no samples, which is
  // enough for a layout that is refused.
  const int width = enc.bits / 8;
  const std::uint32_t bytes = std::uint32_t(frames * channels * width), fmt = enc.extensible ? 40 : 16;
  // The RIFF size counts all that follows it: 4 for WAVE, 8 + 3 + 1 for the padded LIST chunk, 8 +
  // fmt for the format and 8 + bytes for the samples.
  out.write("RIFF", 4), put(4 + 8 + 3 + 1 + 8 + fmt + 8 + bytes, 4), out.write("WAVE", 4);
  out.write("LIST", 4), put(3, 4), out.write("abc", 3), put(0, 1);  // padded to an even size
  out.write("fmt ", 4), put(fmt, 4), put(enc.extensible ? 0xFFFE : enc.code, 2), put(std::uint16_t(channels), 2);
  put(std::uint32_t(rate), 4), put(std::uint32_t(rate * channels * width), 4), put(std::uint16_t(channels * width), 2);
  put(enc.bits, 2);
  // The 22 is the size of what follows in this chunk: 2 for the valid bits, 4 for the channel
  // mask, 2 for the real format code and 14 for the rest of the sub-format.
  if (enc.extensible) put(22, 2), put(enc.bits, 2), put(0, 4), put(enc.code, 2), out.write("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
  // States the full size even when samples are cut, so that a shortened file promises more than it
  // holds.
  out.write("data", 4), put(bytes, 4);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // Stops before the first sample whose end would pass the cut, so the file ends on a whole
      // sample.
      if ((f * channels + c + 1) * width > int(bytes) - cut) return;
      const double v = kFilePeak * std::sin(f * 0.05);
      if (enc.code == 3 && enc.bits == 32) {
        float x = float(v);
        out.write(reinterpret_cast<const char*>(&x), 4);
      } else if (enc.code == 3) {
        out.write(reinterpret_cast<const char*>(&v), 8);
      } else if (enc.bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128, so the peak is stored as 128 + 31 =
        // 159; the wider integer formats are signed.
        put(std::uint8_t(std::lround(128 + v * 128)), 1);
      } else {
        // Scales to the signed range of the width: the peak is 8000 at 16 bits and 2048000 at 24.
        // The cast to unsigned keeps the two's complement bits, so the low bytes are right for
        // negative samples too.
        put(std::uint64_t(std::llround(v * double(1ll << (enc.bits - 1)))), width);
      }
    }
}

class AudioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files. The
    // engine is not made here, because each test writes its files first.
    root = std::filesystem::temp_directory_path() / ("hp_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "audio");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Asks the current engine on each call, as some tests replace it between cases; it must not be
  // called before the test has made one.
  AudioSystem& audio() { return engine->system<AudioSystem>(); }

  std::filesystem::path root;
  std::unique_ptr<hp::Engine> engine;
};

TEST_F(AudioFiles, WavFilesAreConvertedToTheEngineRate) {
  // The lengths are frames over rate: 6615 / 22050 = 0.3 s. The chime file lasts 0.1 s and its
  // recipe 0.3 s, so the length alone shows which of the two was used.
  const struct {
    const char* name;
    int rate, channels, frames;
    double seconds;
  } cases[] = {{"bell_mono", 22050, 1, 6615, 0.3}, {"bell_stereo", 44100, 2, 22050, 0.5}, {"chime", 48000, 1, 4800, 0.1}};
  for (auto c : cases) writeWav(root / "audio" / (std::string(c.name) + ".wav"), c.rate, c.channels, c.frames);
  engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
  audio().addRecipe("chime", kChime);
  const auto mark = Log::get().mark();
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ClipPtr clip = audio().clip(c.name);
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_NEAR(clip->length(), c.seconds, 0.002);
    float peak = 0;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    // Changing the rate must not change the loudness: the sine's peak survives the conversion
    // within 0.02.
    EXPECT_NEAR(peak, kFilePeak, 0.02f);
  }
  EXPECT_TRUE(Log::get().since(mark).empty());  // a file wins over the recipe without a word
}

// Every uncompressed layout reads as the same sound: the 16-bit file is the reference.
TEST_F(AudioFiles, EveryUncompressedSampleFormatReadsAsTheSameSound) {
  const struct {
    const char* name;
    int channels;
    Encoding enc;
  } cases[] = {{"int8", 2, {1, 8}},          {"int24", 2, {1, 24}},        {"int32", 2, {1, 32}},
               {"float32", 2, {3, 32}},      {"float64", 2, {3, 64}},      {"extensible24", 2, {1, 24, true}},
               {"surround", 6, {1, 16, true}}};
  writeWav(root / "audio" / "reference.wav", 22050, 2, 2205);
  for (auto c : cases) writeWav(root / "audio" / (std::string(c.name) + ".wav"), 22050, c.channels, 2205, c.enc);
  // 441 frames of 2 channels with 2 bytes each are 1764 bytes, and 441 / 22050 is 0.02 s.
  writeWav(root / "audio" / "cut.wav", 22050, 2, 2205, {}, 441 * 4);  // the last 20 ms missing
  engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
  const auto mark = Log::get().mark();
  ClipPtr reference = audio().clip("reference");
  ASSERT_EQ(reference->channels, 2);
  EXPECT_NEAR(reference->length(), 0.1, 1e-4);
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ClipPtr clip = audio().clip(c.name);
    ASSERT_EQ(clip->channels, 2);  // more channels fold down to stereo
    // An equal count comes first, as the loop below reads both clips with one index.
    ASSERT_EQ(clip->samples.size(), reference->samples.size());
    float worst = 0;
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
      worst = std::max(worst, std::abs(clip->samples[i] - reference->samples[i]));
    // One 8-bit step is 1/128, so rounding alone can be off by about 0.004; a 16-bit step is about
    // 0.00003, well within the tight bound. The six equal channels must also fold down without a
    // change in level.
    EXPECT_LT(worst, c.enc.bits == 8 ? 0.01f : 1e-4f);
  }
  // 2205 - 441 = 1764 frames are left, which is 0.08 s: the length follows the samples found, not
  // the size in the header.
  EXPECT_NEAR(audio().clip("cut")->length(), 0.08, 1e-4);  // what is there plays
  EXPECT_TRUE(Log::get().since(mark).empty());
}

TEST_F(AudioFiles, UnreadableLayoutsFallBackWithALineThatSaysWhy) {
  const struct {
    Encoding enc;
    int channels;
    const char* why;
  } cases[] = {{{2, 4}, 1, "unsupported sample format 2 at 4 bits; save it as uncompressed PCM or float WAV"},
               {{1, 12}, 1, "unsupported sample format 1 at 12 bits"},
               {{1, 16}, 0, "implausible header: 0 channels"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.why);
    writeWav(root / "audio" / "chime.wav", 22050, c.channels, 100, c.enc);
    // A new engine for each case makes this the first request for the name there, so the rewritten
    // file is read and its problem is logged again.
    engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
    audio().addRecipe("chime", kChime);
    const auto mark = Log::get().mark();
    EXPECT_EQ(audio().clip("chime")->samples, hp::synthesizeClip("chime", kChime)->samples);
    auto lines = Log::get().since(mark);
    // Falling back to the recipe adds no line of its own; the single line has to carry the reason.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(c.why), std::string::npos) << lines[0].text;
  }
}

TEST_F(AudioFiles, BrokenWavFileFallsBackToTheBuiltInSoundWithOneError) {
  for (const char* content : {"", "RIFF\x04\0\0\0WAVE", "not a sound file at all"}) {
    SCOPED_TRACE(content);
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the engine looks for it.
    std::ofstream(root / "audio" / "chime.wav", std::ios::binary) << content;
    engine = std::make_unique<hp::Engine>(hp::EnginePaths{root, {}}, nullptr);
    audio().addRecipe("chime", kChime);
    const auto mark = Log::get().mark();
    ClipPtr clip = audio().clip("chime");
    EXPECT_EQ(clip->samples, hp::synthesizeClip("chime", kChime)->samples);
    EXPECT_EQ(Log::get().count("audio: cannot read", mark), 1u);
    // Together with the count above this means that the one error is the whole log: no extra
    // warning about the fallback.
    EXPECT_EQ(Log::get().since(mark).size(), 1u);
  }
}

}  // namespace
