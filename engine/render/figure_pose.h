#pragma once
// The walk's pose of a figure's pieces. `swing` runs from -1 to 1 along a stride (0 standing),
// `raise` from 0 (the prop arm walking) to 1 (the prop held overhead), `clock` in seconds.
#include "engine/gfx/figure_kinds.h"

namespace hp::render {

constexpr float kWalkBob = 0.045f;    // build units the body rises at each footfall's peak
constexpr float kLegSwing = 32;       // degrees either way at a full stride
constexpr float kArmSwing = 24;       // degrees either way, against the leg on its side
constexpr float kPropRaised = -150;   // degrees: the prop arm overhead
constexpr float kPropWave = 14;       // degrees either way the raised prop waves...
constexpr float kPropWaveRate = 14;   // ...at this many radians a second
constexpr float kLeanPerTurn = 0.05f;  // degrees of lean per degree a second of turning
constexpr float kMaxLean = 12;        // degrees
// Degrees about the limb's joint X axis; negative swings forward.
float limbAngle(Limb limb, float swing, float raise, float clock);

}  // namespace hp::render
