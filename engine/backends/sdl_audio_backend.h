#pragma once
// Real sound on SDL's audio device, mixed by us: every clip is raw PCM the engine made or read, so a
// mixer that only adds samples is all it takes. Each clip is converted once to the device's 16-bit
// stereo and kept; any number of voices play at once. Only one may be open in a process, as it
// starts and stops SDL's audio subsystem. Desktop only: the engine itself stays silent until the
// front end hands it this backend.
#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace hp {

class AudioSystem;

class SdlAudioBackend final : public AudioBackend {
 public:
  // Starts SDL's audio subsystem (never video) and opens the default device at 44100 Hz stereo.
  // Null with `error` set when there is no device.
  static std::unique_ptr<SdlAudioBackend> open(std::string& error);
  ~SdlAudioBackend() override;

  const char* name() const override { return "sdl_audio"; }
  VoiceId start(const ClipPtr& clip, float volume, bool loop) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPaused(bool paused) override;

  std::size_t voiceCount() const;  // sounding or held; a voice that reached its end is gone

 private:
  struct Pcm {
    ClipPtr clip;                    // keeps the clip's address from being reused while its PCM lives
    std::vector<std::int16_t> data;  // interleaved stereo
  };
  struct Voice {
    VoiceId id;
    const std::int16_t* pcm;  // into a Pcm of pcm_, which outlives every voice
    std::size_t frames;
    std::size_t at = 0;  // next frame
    float volume;
    bool loop;
  };
  // Holds the device's callback off for the scope, so the voices can be changed.
  class Lock {
   public:
    explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Lock() { SDL_UnlockAudioDevice(device_); }

   private:
    SDL_AudioDeviceID device_;
  };

  explicit SdlAudioBackend(SDL_AudioDeviceID device, int bufferFrames);
  const Pcm& pcmFor(const ClipPtr& clip);
  Voice* find(VoiceId id);  // null once the voice ended or was stopped; call locked
  static void callback(void* self, Uint8* stream, int bytes);
  void mix(std::int16_t* out, std::size_t frames);

  SDL_AudioDeviceID device_;
  std::map<const AudioClip*, Pcm> pcm_;  // only ever grows while the device is open
  std::vector<Voice> voices_;            // shared with the callback: touch it under Lock
  std::vector<float> sum_;               // the callback's scratch, sized once at open
  VoiceId nextId_ = 1;
  bool paused_ = false;  // read by the callback too, written under Lock
};

// Gives `audio` the sound device; on failure logs one line and leaves it silent. True once it plays
// through the device, also when it already did.
bool openSoundDevice(AudioSystem& audio);

}  // namespace hp
