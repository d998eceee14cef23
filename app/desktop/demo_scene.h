#pragma once
// The front end's own test scene: a floor, walls and boxes, every kind of figure (one walking, one
// turning with its material's hue angle, the teacher swinging its ruler), sprites, and a canvas with
// texts in Latin and Cyrillic, a button, a toggle for the night vignette, a slider and a radial
// gauge. Registered only for --demo-scene, never among the game's scenes.
#include "engine/core/engine.h"

namespace hp::app {

inline constexpr const char* kDemoScene = "FrontEndDemo";

void registerDemoScene(Engine& engine, bool night);

}  // namespace hp::app
