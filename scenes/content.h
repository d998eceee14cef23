#pragma once
// The game's own looks and sounds, made in code and handed to the engine by name: the characters'
// figure kinds, the pictures that have no PNG in data/sprites, and the sounds that have no file in
// data/audio.
#include "engine/core/engine.h"

namespace hp::scenes {

void registerFigures(Engine& engine);
void registerPictures(Engine& engine);
void registerSounds(Engine& engine);

inline void registerContent(Engine& engine) {
  registerFigures(engine);
  registerPictures(engine);
  registerSounds(engine);
}

}  // namespace hp::scenes
