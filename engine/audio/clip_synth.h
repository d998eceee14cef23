#pragma once
// Sounds made in code from a recipe of notes, so every clip a game names is audible before any sound
// file exists. The output is deterministic: the same recipe always gives the same samples.
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace hp {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One voice of a recipe. Tones sweep exponentially from `fromHz` to `toHz`; for noise the two are the
// cut-off of a one-pole low-pass filter, which is what tells a hiss from a thud.
struct Note {
  Wave wave;
  float fromHz, toHz;  // [Limit: > 0]
  float start;         // seconds from the clip's start [Limit: >= 0]
  float duration;      // seconds [Limit: > 0]
  float gain;          // peak level [Limit: 0..1]; the notes of a recipe add up, so keep the sum <= 1
  float attack;        // seconds of linear rise to the peak [Limit: < duration]
  float decay;         // shape of the fall after the attack: 0 holds, 1 linear, 3 and up percussive
  bool operator==(const Note&) const = default;
};

using ClipRecipe = std::vector<Note>;

// The mono clip `recipe` makes, under `name`.
ClipPtr synthesizeClip(std::string_view name, const ClipRecipe& recipe);
// A short neutral beep under the given name, for clips that exist nowhere.
ClipPtr placeholderClip(std::string_view name);

}  // namespace hp
