#include "engine/gfx/picture_book.h"

#include <algorithm>
#include <cmath>

namespace hp {

Sheet::Sheet(int w, int h) : pic_{w, h, std::vector<unsigned char>(std::size_t(w) * std::size_t(h) * 4, 0)} {}

void Sheet::shape(Rgba c, Vec2 lo, Vec2 hi, const Inside& inside) {
  int x0 = std::max(0, int(lo.x * float(pic_.width)) - 1), x1 = std::min(pic_.width, int(hi.x * float(pic_.width)) + 2);
  int y0 = std::max(0, int(lo.y * float(pic_.height)) - 1), y1 = std::min(pic_.height, int(hi.y * float(pic_.height)) + 2);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int s = 0; s < 16; ++s) {
        Vec2 p{(float(x) + (float(s % 4) + 0.5f) / 4) / float(pic_.width),
               (float(y) + (float(s / 4) + 0.5f) / 4) / float(pic_.height)};
        hits += inside(p);
      }
      if (hits) blend(x, y, c, c.a * float(hits) / 16);
    }
}

void Sheet::rect(Rgba c, Vec2 lo, Vec2 hi, float radius) {
  const Vec2 k = aspect();
  shape(c, lo, hi, [=](Vec2 p) {
    Vec2 q = glm::clamp(p * k, lo * k + radius, hi * k - radius);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && glm::length(p * k - q) <= radius;
  });
}

void Sheet::circle(Rgba c, Vec2 centre, float r) {
  const Vec2 k = aspect();
  shape(c, centre - r / k, centre + r / k, [=](Vec2 p) { return glm::length((p - centre) * k) <= r; });
}

void Sheet::polygon(Rgba c, std::vector<Vec2> pts) {
  Vec2 lo{1, 1}, hi{0, 0};
  for (Vec2 p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
  shape(c, lo, hi, [pts](Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
      if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
          p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
        in = !in;
    return in;
  });
}

void Sheet::line(Rgba c, Vec2 a, Vec2 b, float width) {
  const Vec2 k = aspect();
  Vec2 d = glm::normalize((b - a) * k);
  Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f) / k;
  polygon(c, {a + n, b + n, b - n, a - n});
}

void Sheet::blend(int x, int y, Rgba c, float a) {
  unsigned char* px = &pic_.rgba[(std::size_t(y) * std::size_t(pic_.width) + std::size_t(x)) * 4];
  float da = float(px[3]) / 255, oa = a + da * (1 - a);
  auto mix = [&](int i, float v) {
    float dst = float(px[i]) / 255;
    px[i] = (unsigned char)std::lround(oa > 0 ? (v * a + dst * da * (1 - a)) / oa * 255 : 0);
  };
  mix(0, c.r), mix(1, c.g), mix(2, c.b);
  px[3] = (unsigned char)std::lround(oa * 255);
}

void PictureBook::add(std::string name, Painter paint) { painters_.insert_or_assign(std::move(name), std::move(paint)); }

std::optional<Picture> PictureBook::draw(std::string_view name) const {
  auto it = painters_.find(name);
  if (it == painters_.end()) return std::nullopt;
  return it->second();
}

}  // namespace hp
