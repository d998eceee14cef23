#pragma once
// The game screen laid out for a phone held sideways: the counters along the top, the items down the
// left edge, the ruler bottom right, the steering at the bottom, and the teleport map, the item shop
// window and the pause menu as windows over it all.
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/JoystickX.h"
#include "game/gameplay/Rule.h"
#include "game/gameplay/TouchPanel.h"
#include "scenes/level/level_builder.h"

namespace hp::scenes {

// What the rest of the scene wires to.
struct HudScreen {
  Canvas_Game* hud = nullptr;
  TouchPanel* touchPanel = nullptr;
  JoystickX* joystick = nullptr;
  Rule* rule = nullptr;
  ui::Button* returnButton = nullptr;   // turns the teacher about; bound once the teacher exists
  ui::Text* notebookTotal = nullptr;    // the student's notebook total
};

// Builds the root "Canvas_Game" with everything on it, and the night vignette. The teleport map has
// one button per teleport point of the level, placed where the point lies in the school.
HudScreen buildHudScreen(Engine& e, const level::LevelObjects& level, float distanceMax);

}  // namespace hp::scenes
