#pragma once
// Pictures drawn in code, for the sprite names that have no PNG: a little painter, and the book of
// painters a game registers by name, which the renderer asks when a sprite file is missing.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace hp {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows top-down
};

struct Rgba {
  float r, g, b, a = 1;
};

// A painter in unit coordinates (0..1 across and down), anti-aliased by 4x4 samples a pixel.
class Sheet {
 public:
  Sheet(int w, int h);

  using Inside = std::function<bool(Vec2)>;
  // Paints where `inside` holds, within the box lo..hi (unit coordinates).
  void shape(Rgba c, Vec2 lo, Vec2 hi, const Inside& inside);
  // Radii are measured across the width (see aspect), so rounded corners and circles stay round.
  void rect(Rgba c, Vec2 lo, Vec2 hi, float radius = 0);
  void circle(Rgba c, Vec2 centre, float r);
  // A convex or concave polygon, by the even-odd rule.
  void polygon(Rgba c, std::vector<Vec2> pts);
  void line(Rgba c, Vec2 a, Vec2 b, float width);
  Picture take() { return std::move(pic_); }

 private:
  // Unit coordinates times this are lengths measured in widths of the sheet.
  Vec2 aspect() const { return {1, float(pic_.height) / float(pic_.width)}; }
  void blend(int x, int y, Rgba c, float a);
  Picture pic_;
};

class PictureBook final : public System {
 public:
  using Painter = std::function<Picture()>;
  explicit PictureBook(Engine&) {}

  void add(std::string name, Painter paint);
  // The picture of that name, or nothing when the book has none.
  std::optional<Picture> draw(std::string_view name) const;

 private:
  std::map<std::string, Painter, std::less<>> painters_;
};

}  // namespace hp
