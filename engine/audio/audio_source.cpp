/*
 * Turns a source's calls into requests on the engine's audio system, with the source itself as the
 * key. Play requests must pass one check before a voice starts. Stopping, volume changes and
 * queries look the system up first, and without one do nothing or answer false or 0.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace hp {

void AudioSource::setVolume(float v) {
  volume_ = clampVolume(v);
  if (auto* audio = engine().findSystem<AudioSystem>()) audio->refreshVolume(*this);
}

bool AudioSource::canPlay(const ClipPtr& c) const {
  if (!isActiveAndEnabled()) {
    log::warning("audio: cannot play on '" + gameObject().path() + "': the source is disabled or its object is inactive");
    return false;
  }
  // A looping voice's position is wrapped by its clip's length, so a clip of length 0 would make
  // it NaN.
  if (!c || c->frames() == 0) {
    log::warning("audio: nothing to play on '" + gameObject().path() + "': no clip or an empty one");
    return false;
  }
  return true;
}

void AudioSource::play() {
  if (!canPlay(clip)) return;
  auto& audio = engine().system<AudioSystem>();
  // Clears only this source's earlier clip voice, so calling play() twice leaves one.
  audio.stopVoices(*this, true);
  audio.startVoice(*this, clip, 1.0f, loop, false);
}

void AudioSource::playOneShot(ClipPtr oneShot, float volumeScale) {
  if (!canPlay(oneShot)) return;
  engine().system<AudioSystem>().startVoice(*this, std::move(oneShot), clampVolume(volumeScale), false, true);
}

void AudioSource::stop() {
  if (auto* audio = engine().findSystem<AudioSystem>()) audio->stopVoices(*this, false);
}

bool AudioSource::isPlaying() const {
  auto* audio = engine().findSystem<AudioSystem>();
  return audio && audio->playing(*this);
}

float AudioSource::time() const {
  auto* audio = engine().findSystem<AudioSystem>();
  return audio ? float(audio->position(*this)) : 0.0f;
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace hp
