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

// Unknown kinds get the plain person.
FigureShape buildFigure(std::string_view kind, std::optional<Color> shirt);
bool knownFigureKind(std::string_view kind);

}  // namespace hp::render
