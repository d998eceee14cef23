#pragma once
// An engine to play sounds in, clips of a known length and a way to count the frames until a source
// falls silent: the audio clock's tests share them, with a device or without.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

// A flat tone of `seconds`, mono or stereo.
inline ClipPtr tone(double seconds, int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->name = "tone";
  c->channels = channels;
  c->samples.assign(std::size_t(seconds * AudioClip::kSampleRate) * std::size_t(channels), 0.25f);
  return c;
}

// Frames of 1/60 s until the source falls silent; -1 if it still plays after `limit`.
inline int framesUntilSilent(Engine& e, AudioSource& s, int limit = 1000) {
  for (int i = 1; i <= limit; ++i) {
    e.frame(1.0f / 60);
    if (!s.isPlaying()) return i;
  }
  return -1;
}

class AudioFixture : public ::testing::Test {
 protected:
  AudioSource& source(const char* name = "Speaker") { return engine->createObject(name).addComponent<AudioSource>(); }

  std::unique_ptr<Engine> engine = makeEngine();
  AudioSystem& audio = engine->system<AudioSystem>();
};

}  // namespace hp::test
