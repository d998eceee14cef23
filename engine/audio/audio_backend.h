#pragma once
// Where sound goes. The audio system keeps the clock and the playing state; a backend only makes the
// voices audible, so a game behaves the same with or without a sound device.
#include <algorithm>
#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace hp {

// A volume in [0, 1]; NaN reads as 0 (it fails v > 0).
inline float clampVolume(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

class AudioBackend {
 public:
  using VoiceId = std::uint64_t;  // 0 is no voice
  virtual ~AudioBackend() = default;

  virtual const char* name() const = 0;
  // Starts `clip` from its beginning; paused when the backend is paused. 0 when it could not.
  virtual VoiceId start(const ClipPtr& clip, float volume, bool loop) = 0;
  // Ids of voices that already ended, or 0, are ignored.
  virtual void stop(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;  // [0, 1]
  // Holds or resumes every voice, and voices started while held.
  virtual void setPaused(bool paused) = 0;
};

// No device: the audio system's clock still runs every voice to its end.
class SilentBackend final : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  VoiceId start(const ClipPtr&, float, bool) override { return 0; }
  void stop(VoiceId) override {}
  void setVolume(VoiceId, float) override {}
  void setPaused(bool) override {}
};

}  // namespace hp
