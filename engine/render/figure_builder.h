#pragma once
// The characters' low-poly bodies, built from boxes and prisms at a standing height of 1.8 units
// (the renderer scales them). Each kind differs in build, colours and what it carries, so the
// teacher, the student and every NPC read apart at a glance.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/gfx/mesh.h"

namespace hp::render {

// The pieces the walk animates; each swings about its own pivot.
enum class Limb { Body, LegLeft, LegRight, ArmLeft, ArmRight };

struct FigurePiece {
  Limb limb;
  bool painted;  // the shirt: takes the material's tint and hue
  Mesh mesh;
};

struct FigureShape {
  std::vector<FigurePiece> pieces;
  float height;  // the kind's own standing height, world units
};

constexpr float kFigureBuildHeight = 1.8f;
Vec3 limbPivot(Limb limb);  // hip or shoulder joint in build units; origin for the body

// The walk's pose. `swing` runs from -1 to 1 along a stride (0 standing), `raise` from 0 (the prop
// arm walking) to 1 (the prop held overhead), `clock` in seconds.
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

// Unknown kinds get the plain person.
FigureShape buildFigure(std::string_view kind, std::optional<Color> shirt);
bool knownFigureKind(std::string_view kind);

}  // namespace hp::render
