#pragma once
// Pictures drawn in code, for the sprite names that have no PNG: a little painter, and the book of
// painters a game registers by name, which the renderer asks when a sprite file is missing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace hp {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows top-down
  bool operator==(const Picture&) const = default;
};

// The picture at half the size each way (a side of one stays one), each pixel the rounded mean of
// the two by two it stands for; a last odd row or column is left out. The next level of a mipmap.
Picture halved(const Picture& p);

struct Rgba {
  float r, g, b, a = 1;
};

// A picture as the strokes it is made of, in unit coordinates (0..1 across and down). The strokes are
// only written down; paint() lays them on, each over the ones before, anti-aliased by 4x4 samples a
// pixel. Keeping the recipe lets a cache tell by key() whether its copy is of this very picture.
class Sheet {
 public:
  Sheet(int w, int h) : width_(w), height_(h) {}

  // Radii are measured across the width (see aspect), so rounded corners and circles stay round.
  void rect(Rgba c, Vec2 lo, Vec2 hi, float radius = 0) { strokes_.push_back({Kind::Rect, c, lo, hi, radius, {}}); }
  void circle(Rgba c, Vec2 centre, float r) { strokes_.push_back({Kind::Circle, c, centre, centre, r, {}}); }
  // A convex or concave polygon, by the even-odd rule.
  void polygon(Rgba c, std::vector<Vec2> pts) { strokes_.push_back({Kind::Polygon, c, {}, {}, 0, std::move(pts)}); }
  void line(Rgba c, Vec2 a, Vec2 b, float width);

  int width() const { return width_; }
  int height() const { return height_; }
  // The same recipe always paints the same bytes.
  Picture paint() const;
  // A hash of the size, the strokes and the painter's own version: a different key, a different picture.
  std::uint64_t key() const;

 private:
  enum class Kind : std::uint8_t { Rect, Circle, Polygon };
  struct Stroke {
    Kind kind;
    Rgba c;
    Vec2 lo, hi;  // a circle's centre is both
    float radius;
    std::vector<Vec2> pts;
  };
  // Unit coordinates times this are lengths measured in widths of the sheet.
  Vec2 aspect() const { return {1, float(height_) / float(width_)}; }
  void paint(const Stroke& s, Picture& pic) const;

  int width_, height_;
  std::vector<Stroke> strokes_;
};

class PictureCache;

class PictureBook final : public System {
 public:
  using Painter = std::function<Sheet()>;
  explicit PictureBook(Engine&);
  ~PictureBook() override;

  // From now on what the book paints is kept in `dir` and read from there by later runs. Once, before
  // prepareAll().
  void keepIn(std::filesystem::path dir);

  void add(std::string name, Painter paint);
  // The picture of that name, or nothing when the book has none.
  std::optional<Picture> draw(std::string_view name) const;
  // Every name the book can draw, in order.
  std::vector<std::string> names() const;
  // Prepares every picture of the book on a thread of its own, which stops with the book: the
  // scenes then read their pictures rather than paint them, and no frame waits for one. A picture
  // asked for before its turn is painted by whoever asks. Nothing without a cache.
  void prepareAll();

 private:
  std::map<std::string, Painter, std::less<>> painters_;
  std::unique_ptr<PictureCache> cache_;
  std::jthread ahead_;  // last: stopped and joined before what it reads goes
};

}  // namespace hp
