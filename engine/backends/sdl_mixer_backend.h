#pragma once
// Real sound through SDL2_mixer: one chunk per clip (converted once and kept), one channel per voice,
// channels added when all are busy. Only one may be open in a process, as the mixer is global.
// Desktop only: the engine itself stays silent until the front end hands it this backend.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace hp {

class AudioSystem;

class SdlMixerBackend final : public AudioBackend {
 public:
  // Starts SDL's audio subsystem (never video) and opens the default device at 44100 Hz stereo.
  // Null with `error` set when there is no device.
  static std::unique_ptr<SdlMixerBackend> open(std::string& error);
  ~SdlMixerBackend() override;

  const char* name() const override { return "sdl_mixer"; }
  VoiceId start(const ClipPtr& clip, float volume, bool loop) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPaused(bool paused) override;

 private:
  struct Chunk {
    ClipPtr clip;               // keeps the clip's address from being reused while the chunk lives
    std::vector<std::int16_t> pcm;  // stereo, device format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  SdlMixerBackend() = default;
  Mix_Chunk* chunkFor(const ClipPtr& clip);
  int freeChannel();
  int channelOf(VoiceId voice) const;  // -1 when the voice no longer owns its channel

  std::map<const AudioClip*, Chunk> chunks_;
  std::vector<VoiceId> channelVoice_;  // the voice each channel was last given to
  std::uint32_t nextSerial_ = 1;
  bool paused_ = false;
};

// Gives `audio` the sound device; on failure logs one line and leaves it silent. True once it plays
// through the device, also when it already did.
bool openSoundDevice(AudioSystem& audio);

}  // namespace hp
