#pragma once
// Sounds made in code, so every clip the game names is audible before any sound file exists.
// Each built-in sound is a row of the recipe table in clip_synth.cpp; the output is deterministic.
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace hp {

// The mono clip of a built-in recipe, or null when no recipe has that name.
ClipPtr synthesizeClip(std::string_view name);
// A short neutral beep under the given name, for clips that exist nowhere.
ClipPtr placeholderClip(std::string_view name);
// Every recipe name, in table order.
std::vector<std::string_view> synthesizedClipNames();

}  // namespace hp
