#pragma once
// A sound player on a scene object: one clip of its own (restarted by play) plus any number of
// one-shots on top. Only an enabled source on an active object plays; disabling or destroying it
// stops everything it plays. Its voices live in the AudioSystem, which times them.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace hp {

class AudioSource : public Component {
 public:
  ClipPtr clip;              // what play() plays; default none
  bool loop = false;         // read by play(); default false
  bool playOnAwake = false;  // play `clip` whenever the source becomes enabled; default false

  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to [0, 1] (NaN reads as 0); applies to sounds already playing

  // (Re)starts `clip` from its beginning. One-shots already playing carry on.
  void play();
  // Plays `oneShot` once, at volume() * volumeScale, without touching `clip`.
  void playOneShot(ClipPtr oneShot, float volumeScale = 1.0f);
  void stop();  // the clip and every one-shot
  // True while the clip or a one-shot has not reached its end, held by a pause included.
  bool isPlaying() const;
  // Seconds into the clip (wrapped when looping); 0 when it is not playing.
  float time() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  bool canPlay(const ClipPtr& c) const;
  float volume_ = 1.0f;
};

}  // namespace hp
