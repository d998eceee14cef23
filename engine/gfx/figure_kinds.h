#pragma once
// The characters' low-poly bodies, built from boxes and prisms at a standing height of 1.8 units
// (the renderer scales them). A game registers its kinds by name: a look (build and colours) and the
// props the kind carries, added by code onto the pieces the walk animates, so every kind reads apart
// at a glance. Any other kind is the plain person.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/mesh.h"

namespace hp {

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

struct FigureLook {
  float height;     // the kind's own standing height, world units
  float headScale;  // children read as children by their larger heads
  Color shirt, trousers, skin, hair;
  Color accent;  // what the kind's props are made of
};

// A figure being built, in build units: feet at the origin, facing +Z. A prop goes into the mesh of
// the piece that carries it, the body or an arm (0 left, 1 right), and swings with it.
struct FigureSketch {
  FigureSketch(const FigureLook& kindLook, Color shirtColor) : look(kindLook), shirt(shirtColor) {}
  const FigureLook& look;
  Color shirt;
  Mesh body, shirtBody, legs[2], arms[2], sleeves[2];

  float headBase() const { return 1.5f; }
  float headHeight() const { return 0.28f * look.headScale; }
  float headRadius() const { return 0.15f * look.headScale; }
  float headTop() const { return headBase() + headHeight(); }
  float eyeHeight() const { return headBase() + headHeight() * 0.58f; }
};

// A vertical prism with flat-shaded sides, standing on `base`.
void addPrism(Mesh& m, Vec3 base, float radius, float height, int sides, Color color);
// A square bar of `thickness` from a to b.
void addBar(Mesh& m, Vec3 a, Vec3 b, float thickness, Color color);

class FigureKinds final : public System {
 public:
  using Props = std::function<void(FigureSketch&)>;
  explicit FigureKinds(Engine&) {}

  void add(std::string kind, FigureLook look, Props props = {});
  bool knows(std::string_view kind) const;
  // `shirt` unset keeps the kind's own colour.
  FigureShape build(std::string_view kind, std::optional<Color> shirt) const;

 private:
  struct Kind {
    FigureLook look;
    Props props;
  };
  std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace hp
