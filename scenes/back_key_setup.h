#pragma once
#include <string>

#include "engine/core/engine.h"

namespace hp::scenes {

// Escape on a screen: closes the persistent overlays that are showing (the coin shop, the game
// services' screens), else calls `operation` on `screen`.
void addBackKey(Engine& e, Component& screen, std::string operation);

}  // namespace hp::scenes
