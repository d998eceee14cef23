/*
 * Turns recorded strokes into pixels and serves the results by name. A painter returns a Sheet of
 * strokes in unit coordinates; paint() lays them down in order with 16 samples a pixel, and key()
 * hashes what that result depends on. draw() goes through the cache when keepIn() has set one and
 * paints directly otherwise. prepareAll() runs the painters on a thread of its own, so a painter
 * may run there while draw() runs it too.
 */
#include "engine/gfx/picture_book.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/picture_cache.h"

namespace hp {
namespace {

// Part of every key: raise it whenever paint() would lay the same strokes on differently, so the
// pictures cached by an older build are painted afresh.
constexpr std::uint32_t kPainterVersion = 1;

// FNV-1a, 64 bits.
class Hash {
 public:
  // Hashes the bytes as they lie in memory, so it suits plain numbers and enums; a type with
  // padding or pointers would give keys that vary for equal values.
  template <class T>
  void add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 0x100000001b3ull;
  }
  void add(Vec2 v) { add(v.x), add(v.y); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void blend(unsigned char* px, const Rgba& c, float a) {
  // Colours are stored unmultiplied, so the mix is divided by the resulting alpha. Half-opaque red
  // over an empty pixel stays full red with alpha 0.5 instead of darkening; the test on oa avoids
  // 0 / 0.
  float da = float(px[3]) / 255, oa = a + da * (1 - a);
  auto mix = [&](int i, float v) {
    float dst = float(px[i]) / 255;
    px[i] = (unsigned char)std::lround(oa > 0 ? (v * a + dst * da * (1 - a)) / oa * 255 : 0);
  };
  mix(0, c.r), mix(1, c.g), mix(2, c.b);
  px[3] = (unsigned char)std::lround(oa * 255);
}

// Blends `c` over the pixels of the box lo..hi (unit coordinates) as far as `inside` holds at their
// 16 samples. A template, so each shape's test is inlined into the loop.
template <class Inside>
void cover(Picture& pic, const Rgba& c, Vec2 lo, Vec2 hi, const Inside& inside) {
  const float w = float(pic.width), h = float(pic.height);
  // The box is widened by a pixel for rounding and then cut to the picture: at width 64, 0.25 to
  // 0.5 visits columns 15 to 33. The samples decide what is really covered.
  int x0 = std::max(0, int(lo.x * w) - 1), x1 = std::min(pic.width, int(hi.x * w) + 2);
  int y0 = std::max(0, int(lo.y * h) - 1), y1 = std::min(pic.height, int(hi.y * h) + 2);
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = &pic.rgba[std::size_t(y) * std::size_t(pic.width) * 4];
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      // The samples form a 4 by 4 grid at 1/8, 3/8, 5/8 and 7/8 of the pixel; 8 hits blend at half
      // the stroke's alpha.
      for (int s = 0; s < 16; ++s)
        hits += inside(Vec2{(float(x) + (float(s % 4) + 0.5f) / 4) / w, (float(y) + (float(s / 4) + 0.5f) / 4) / h});
      if (hits) blend(row + std::size_t(x) * 4, c, c.a * float(hits) / 16);
    }
  }
}

// An upright box with square corners: a sample is inside when its column and its row are, so a
// pixel's hits are the product of two counts of four. The same coverage as cover(), without testing
// each of the 16 samples; most of a picture's pixels are painted by such boxes.
void coverBox(Picture& pic, const Rgba& c, Vec2 lo, Vec2 hi) {
  const float w = float(pic.width), h = float(pic.height);
  int x0 = std::max(0, int(lo.x * w) - 1), x1 = std::min(pic.width, int(hi.x * w) + 2);
  int y0 = std::max(0, int(lo.y * h) - 1), y1 = std::min(pic.height, int(hi.y * h) + 2);
  auto inside = [](int i, float size, float from, float to) {
    int n = 0;
    for (int s = 0; s < 4; ++s) {
      float v = (float(i) + (float(s) + 0.5f) / 4) / size;
      n += v >= from && v <= to;
    }
    return n;
  };
  std::vector<int> columns;
  // Column counts are the same for every row, so they are taken once. A pixel with 2 columns and 4
  // rows inside has 8 of 16 hits.
  for (int x = x0; x < x1; ++x) columns.push_back(inside(x, w, lo.x, hi.x));
  for (int y = y0; y < y1; ++y) {
    const int rows = inside(y, h, lo.y, hi.y);
    unsigned char* row = &pic.rgba[std::size_t(y) * std::size_t(pic.width) * 4];
    for (int x = x0; rows && x < x1; ++x)
      if (int hits = rows * columns[std::size_t(x - x0)]) blend(row + std::size_t(x) * 4, c, c.a * float(hits) / 16);
  }
}

}  // namespace

Picture halved(const Picture& p) {
  // Sizes round down but never below 1, so a 1 by 8 picture becomes 1 by 4.
  Picture half{std::max(1, p.width / 2), std::max(1, p.height / 2), {}};
  half.rgba.resize(std::size_t(half.width) * std::size_t(half.height) * 4);
  auto at = [&](int x, int y) { return &p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4]; };
  unsigned char* out = half.rgba.data();
  for (int y = 0; y < half.height; ++y) {
    // The clamp matters when a side is 1 pixel long: both samples then read the same pixel.
    const int y0 = std::min(2 * y, p.height - 1), y1 = std::min(2 * y + 1, p.height - 1);
    for (int x = 0; x < half.width; ++x) {
      const int x0 = std::min(2 * x, p.width - 1), x1 = std::min(2 * x + 1, p.width - 1);
      // Adding 2 before dividing rounds to nearest: 10, 10, 11, 11 sum to 42 and give 11.
      for (int i = 0; i < 4; ++i) *out++ = (unsigned char)((at(x0, y0)[i] + at(x1, y0)[i] + at(x0, y1)[i] + at(x1, y1)[i] + 2) / 4);
    }
  }
  return half;
}

void Sheet::line(Rgba c, Vec2 a, Vec2 b, float width) {
  const Vec2 k = aspect();
  // The direction and its normal are found in space scaled by aspect() and the offset is scaled
  // back, so the width measures alike at any slant. The ends must differ, or there is no
  // direction.
  Vec2 d = glm::normalize((b - a) * k);
  Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f) / k;
  polygon(c, {a + n, b + n, b - n, a - n});
}

Picture Sheet::paint() const {
  Picture pic{width_, height_, std::vector<unsigned char>(std::size_t(width_) * std::size_t(height_) * 4, 0)};
  // Order matters: later strokes blend over earlier ones.
  for (const Stroke& s : strokes_) paint(s, pic);
  return pic;
}

void Sheet::paint(const Stroke& s, Picture& pic) const {
  const Vec2 k = aspect(), lo = s.lo, hi = s.hi;
  const float r = s.radius;
  switch (s.kind) {
    case Kind::Rect:
      if (r == 0) {
        coverBox(pic, s.c, lo, hi);
        break;
      }
      cover(pic, s.c, lo, hi, [&](Vec2 p) {
        // q is the nearest point of the box shrunk by r, so only the corners are rounded. With r
        // 0.1, a sample 0.02 in from both edges is about 0.113 from q and falls outside. The
        // radius must not exceed half the shorter side, or the clamp's bounds cross.
        Vec2 q = glm::clamp(p * k, lo * k + r, hi * k - r);
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && glm::length(p * k - q) <= r;
      });
      break;
    case Kind::Circle:
      // For a circle `lo` is the centre; dividing r by k turns the radius back into unit
      // coordinates for the box.
      cover(pic, s.c, lo - r / k, lo + r / k, [&](Vec2 p) { return glm::length((p - lo) * k) <= r; });
      break;
    case Kind::Polygon: {
      const std::vector<Vec2>& pts = s.pts;
      // Starts inside out, so points within the unit square pull the bounds in to fit them.
      Vec2 plo{1, 1}, phi{0, 0};
      for (Vec2 p : pts) plo = glm::min(plo, p), phi = glm::max(phi, p);
      cover(pic, s.c, plo, phi, [&](Vec2 p) {
        bool in = false;
        // Even-odd rule: each edge crossed to the right of the sample flips the answer, so doubly
        // covered areas become holes. Comparing both ends with the same > counts a shared corner
        // once and skips level edges, which would divide by zero.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
          if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
              p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            in = !in;
        return in;
      });
      break;
    }
  }
}

std::uint64_t Sheet::key() const {
  Hash h;
  h.add(kPainterVersion), h.add(width_), h.add(height_);
  for (const Stroke& s : strokes_) {
    h.add(s.kind), h.add(s.c.r), h.add(s.c.g), h.add(s.c.b), h.add(s.c.a);
    // The point count marks where one stroke's points end and the next stroke begins. A new Stroke
    // field that affects painting must be hashed here as well.
    h.add(s.lo), h.add(s.hi), h.add(s.radius), h.add(s.pts.size());
    for (Vec2 p : s.pts) h.add(p);
  }
  return h.value();
}

PictureBook::PictureBook(Engine&) {}
PictureBook::~PictureBook() = default;

// The thread of prepareAll() reads cache_ through `this`, so the folder is to be set before that
// call and not changed while the thread runs.
void PictureBook::keepIn(std::filesystem::path dir) { cache_ = std::make_unique<PictureCache>(std::move(dir)); }

void PictureBook::add(std::string name, Painter paint) { painters_.insert_or_assign(std::move(name), std::move(paint)); }

std::optional<Picture> PictureBook::draw(std::string_view name) const {
  auto it = painters_.find(name);
  if (it == painters_.end()) return std::nullopt;
  Sheet sheet = it->second();
  return cache_ ? cache_->get(name, sheet) : sheet.paint();
}

void PictureBook::prepareAll() {
  // Without a cache there is nowhere to keep the pictures. A finished thread stays joinable until
  // joined, so a repeated call does not start the work again.
  if (!cache_ || ahead_.joinable()) return;
  // Works on a copy of the painters, so add() can change the map meanwhile; painters added later
  // are not prepared.
  ahead_ = std::jthread([this, painters = painters_](std::stop_token stop) {
    for (const auto& [name, paint] : painters) {
      // Checked between pictures only, so a stop waits for the one in hand to finish.
      if (stop.stop_requested()) return;
      cache_->keep(name, paint());
    }
  });
}

std::vector<std::string> PictureBook::names() const {
  std::vector<std::string> out;
  for (const auto& [name, painter] : painters_) out.push_back(name);
  return out;
}

}  // namespace hp
