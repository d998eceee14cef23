#pragma once
// How the "Game" scene looks and plays at a desk: the teacher and the student as figures, the doors,
// notebooks and pick-ups as pictures, the direction arrow above the teacher's head, the camera on its
// dolly behind the teacher, and the keys. None of it changes a rule of the game; headless runs carry
// it all, so the camera a window shows is the one the tests move.
#include "engine/core/engine.h"
#include "scenes/level/level_builder.h"
#include "scenes/level/level_file.h"

namespace hp::scenes {

// Dresses the scene being built, once its director ("Sing_Game") and HUD ("Canvas_Game") exist.
void dressGameScene(Engine& e, const level::LevelObjects& objects, const level::LevelData& level);

}  // namespace hp::scenes
