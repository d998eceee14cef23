#pragma once
// The engine's audio service: the clip library, the playing voices and their clock, the listener
// pause, and the backend that makes it all audible. Voices advance in real (unscaled) time at the
// start of each frame, so a sound is not frozen by time scale 0, only by the listener or application
// pause. The clock decides when a sound has ended, with or without a device.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/engine.h"

namespace hp {

class AudioSource;

class AudioSystem final : public System {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // The clip of that name, made once and kept: data/audio/<name>.wav when the file exists, else the
  // recipe added under that name, else a short beep with one warning. Names are letters, digits,
  // '_' and '-'.
  ClipPtr clip(std::string_view name);
  // The sound `name` makes when data/audio has no file of it. Add recipes before their clip is
  // first asked for: a clip once made is kept.
  void addRecipe(std::string name, ClipRecipe recipe);

  // Silent until the front end hands over a device's backend (openSoundDevice in engine/backends).
  // Voices already going stay on the clock but were never heard; they finish silently.
  void useBackend(std::unique_ptr<AudioBackend> backend);
  const AudioBackend& backend() const { return *backend_; }
  const char* backendName() const { return backend_->name(); }

  // The global mute behind the sound setting: every voice holds its place while paused.
  void setListenerPaused(bool paused);
  bool listenerPaused() const { return listenerPaused_; }
  // The front end's focus loss / backgrounding; holds voices like the listener pause, independently.
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return appPaused_; }

  // The player's volumes, each clamped to [0, 1] (NaN reads as 0): every voice goes to the backend at
  // its source's volume times both, voices already sounding included. The effects are every clip
  // there is (the game has no music); the master volume is over everything the backend plays.
  void setVolumes(float master, float effects);
  float masterVolume() const { return master_; }
  float effectsVolume() const { return effects_; }
  // What the voices of `owner` are sent to the backend at, for a volume scale of 1.
  float mixedVolume(const AudioSource& owner) const;

  std::size_t voiceCount() const { return voices_.size(); }  // sounding or held, one-shots included

  void beginFrame() override;
  void applicationPause(bool paused) override { setApplicationPaused(paused); }

 private:
  friend class AudioSource;
  struct Voice {
    const AudioSource* owner;
    ClipPtr clip;
    float volumeScale;  // of the owner's volume; 1 for the source's own clip
    bool loop;
    bool oneShot;
    double position = 0;  // seconds into the clip
    AudioBackend::VoiceId id = 0;
  };

  // For AudioSource: a source's voices live here, keyed by the source.
  void startVoice(const AudioSource& owner, ClipPtr clip, float volumeScale, bool loop, bool oneShot);
  void stopVoices(const AudioSource& owner, bool mainOnly);
  void refreshVolume(const AudioSource& owner);
  bool playing(const AudioSource& owner) const;
  double position(const AudioSource& owner) const;

  ClipPtr makeClip(const std::string& name);
  void applyPause();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, ClipPtr, std::less<>> clips_;
  std::map<std::string, ClipRecipe, std::less<>> recipes_;
  std::vector<Voice> voices_;
  bool listenerPaused_ = false;
  bool appPaused_ = false;
  float master_ = 1, effects_ = 1;
};

}  // namespace hp
