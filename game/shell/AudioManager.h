#pragma once
// Plays plain 2D clips from a pool of sources that grows to the most clips heard at once, so a caller
// can play a sound without owning a source.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

class AudioManager : public hp::Component {
 public:
  // The instance created last; not persistent.
  static AudioManager* This() { return this_.get(); }

  void awake() override { this_ = this; }
  void start() override;

  virtual void PlaySound_2D(hp::ClipPtr _clip);
  virtual void PlaySound_2D_Loop(hp::ClipPtr _clip);

  std::size_t poolSize() const { return audioSources_2D.size(); }
  hp::GameObject* sourcesObject() const { return audioSourcesObject.get(); }

 private:
  hp::AudioSource& NewSource(bool loop);

  std::vector<hp::Ref<hp::AudioSource>> audioSources_2D;
  hp::Ref<hp::GameObject> audioSourcesObject;
  static inline hp::Ref<AudioManager> this_;
};
