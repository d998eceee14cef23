#pragma once
// Sound files in data/audio: uncompressed WAV (8-, 16-, 24- or 32-bit integers, 32- or 64-bit floats,
// any rate), converted to the engine's rate and to float. Read by the engine itself, so a clip from a
// file has the same length with or without a sound device.
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace hp {

// The clip, or null with `error` set to one line saying why.
ClipPtr loadWavClip(const std::filesystem::path& file, std::string name, std::string& error);

}  // namespace hp
