#pragma once
// Sound files in data/audio: any WAV that SDL reads, converted to the engine's rate and to float.
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace hp {

// The clip, or null with `error` set to one line saying why. Needs no SDL subsystem to be running.
ClipPtr loadWavClip(const std::filesystem::path& file, std::string name, std::string& error);

}  // namespace hp
