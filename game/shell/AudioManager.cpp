/*
 * One-shot clips reuse the first idle source in the pool, while a loop gets a new source that
 * never joins it; start() must run first, since it creates the object that carries the sources.
 */
#include "game/shell/AudioManager.h"

#include "engine/core/engine.h"

void AudioManager::start() {
  audioSources_2D.clear();
  audioSourcesObject = &engine().createObject("AudioSources");
}

hp::AudioSource& AudioManager::NewSource(bool loop) {
  auto& s = audioSourcesObject->addComponent<hp::AudioSource>();
  s.playOnAwake = false;
  s.loop = loop;
  return s;
}

void AudioManager::PlaySound_2D(hp::ClipPtr _clip) {
  hp::AudioSource* free = nullptr;
  // An entry whose source is gone reads as null and is passed over.
  for (auto& s : audioSources_2D)
    if (s && !s->isPlaying()) {
      free = s.get();
      break;
    }
  if (!free) {
    free = &NewSource(false);
    audioSources_2D.emplace_back(free);
  }
  free->clip = std::move(_clip);
  free->play();
}

void AudioManager::PlaySound_2D_Loop(hp::ClipPtr _clip) {
  auto& s = NewSource(true);
  s.clip = std::move(_clip);
  s.play();
}
