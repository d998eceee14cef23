#include "engine/render/picture_book.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace hp::render {
namespace {

struct Rgba {
  float r, g, b, a = 1;
};

// A little painter in unit coordinates (0..1 across and down), anti-aliased by 4x4 samples a pixel.
class Sheet {
 public:
  Sheet(int w, int h) : pic_{w, h, std::vector<unsigned char>(std::size_t(w) * std::size_t(h) * 4, 0)} {}

  using Inside = std::function<bool(Vec2)>;
  // Paints where `inside` holds, within the box lo..hi (unit coordinates).
  void shape(Rgba c, Vec2 lo, Vec2 hi, const Inside& inside) {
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
  // Radii are measured across the width (see aspect), so rounded corners and circles stay round.
  void rect(Rgba c, Vec2 lo, Vec2 hi, float radius = 0) {
    const Vec2 k = aspect();
    shape(c, lo, hi, [=](Vec2 p) {
      Vec2 q = glm::clamp(p * k, lo * k + radius, hi * k - radius);
      return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && glm::length(p * k - q) <= radius;
    });
  }
  void circle(Rgba c, Vec2 centre, float r) {
    const Vec2 k = aspect();
    shape(c, centre - r / k, centre + r / k, [=](Vec2 p) { return glm::length((p - centre) * k) <= r; });
  }
  // A convex or concave polygon, by the even-odd rule.
  void polygon(Rgba c, std::vector<Vec2> pts) {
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
  void line(Rgba c, Vec2 a, Vec2 b, float width) {
    const Vec2 k = aspect();
    Vec2 d = glm::normalize((b - a) * k);
    Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f) / k;
    polygon(c, {a + n, b + n, b - n, a - n});
  }
  Picture take() { return std::move(pic_); }

 private:
  // Unit coordinates times this are lengths measured in widths of the sheet.
  Vec2 aspect() const { return {1, float(pic_.height) / float(pic_.width)}; }
  void blend(int x, int y, Rgba c, float a) {
    unsigned char* px = &pic_.rgba[(std::size_t(y) * std::size_t(pic_.width) + std::size_t(x)) * 4];
    float da = float(px[3]) / 255, oa = a + da * (1 - a);
    auto mix = [&](int i, float v) {
      float dst = float(px[i]) / 255;
      px[i] = (unsigned char)std::lround(oa > 0 ? (v * a + dst * da * (1 - a)) / oa * 255 : 0);
    };
    mix(0, c.r), mix(1, c.g), mix(2, c.b);
    px[3] = (unsigned char)std::lround(oa * 255);
  }
  Picture pic_;
};

constexpr Rgba kInk{0.13f, 0.14f, 0.2f}, kWhite{1, 1, 1}, kPaper{0.97f, 0.95f, 0.88f};
constexpr Rgba kOrange{0.96f, 0.6f, 0.16f}, kYellow{0.98f, 0.84f, 0.22f}, kTeal{0.18f, 0.7f, 0.78f};
constexpr Rgba kWood{0.55f, 0.34f, 0.18f}, kWoodDark{0.4f, 0.24f, 0.12f}, kGreen{0.3f, 0.7f, 0.4f};

Picture arrow() {
  Sheet s(128, 128);
  const std::vector<Vec2> head{{0.5f, 0.04f}, {0.92f, 0.5f}, {0.66f, 0.5f}, {0.66f, 0.96f},
                               {0.34f, 0.96f}, {0.34f, 0.5f}, {0.08f, 0.5f}};
  s.polygon(kInk, head);
  std::vector<Vec2> inner;
  for (Vec2 p : head) inner.push_back(glm::mix(Vec2{0.5f, 0.55f}, p, 0.84f));
  s.polygon(kYellow, inner);
  return s.take();
}

// A double door filling a doorway, 5:3 like the school's two-cell doorways. Open, both leaves stand
// swung back against the frame and the doorway between them is clear, so the room shows through.
Picture door(bool open) {
  Sheet s(320, 192);
  s.rect(kWoodDark, {0, 0}, {0.04f, 1});  // the frame: jambs and head
  s.rect(kWoodDark, {0.96f, 0}, {1, 1});
  s.rect(kWoodDark, {0, 0}, {1, 0.07f});
  if (open) {
    s.polygon(kWood, {{0.04f, 0.07f}, {0.13f, 0.14f}, {0.13f, 0.93f}, {0.04f, 1}});
    s.polygon(kWood, {{0.96f, 0.07f}, {0.87f, 0.14f}, {0.87f, 0.93f}, {0.96f, 1}});
    return s.take();
  }
  for (float x : {0.04f, 0.5f}) {
    Vec2 lo{x, 0.07f}, hi{x + 0.46f, 1};
    s.rect(kWood, lo, hi);
    s.rect(kWoodDark, lo, {hi.x, lo.y + 0.012f});
    s.rect({0.62f, 0.75f, 0.85f}, {x + 0.1f, 0.18f}, {x + 0.36f, 0.45f}, 0.01f);  // window
    s.rect(kWoodDark, {x + 0.08f, 0.56f}, {x + 0.38f, 0.92f}, 0.01f);            // panel
    s.rect(kWood, {x + 0.09f, 0.575f}, {x + 0.37f, 0.905f}, 0.01f);
  }
  s.rect(kWoodDark, {0.497f, 0.07f}, {0.503f, 1});  // where the leaves meet
  s.circle(kYellow, {0.46f, 0.58f}, 0.012f);
  s.circle(kYellow, {0.54f, 0.58f}, 0.012f);
  return s.take();
}

// A wrapped present: what a floor pick-up is before the teacher opens it.
Picture gift() {
  Sheet s(128, 128);
  s.rect(kInk, {0.12f, 0.36f}, {0.88f, 0.94f}, 0.04f);
  s.rect({0.86f, 0.25f, 0.32f}, {0.15f, 0.39f}, {0.85f, 0.91f}, 0.03f);
  s.rect(kInk, {0.07f, 0.26f}, {0.93f, 0.42f}, 0.03f);  // the lid
  s.rect({0.93f, 0.35f, 0.4f}, {0.1f, 0.29f}, {0.9f, 0.39f}, 0.02f);
  s.rect(kYellow, {0.44f, 0.29f}, {0.56f, 0.91f});      // the ribbon
  s.polygon(kYellow, {{0.5f, 0.28f}, {0.26f, 0.08f}, {0.22f, 0.26f}});
  s.polygon(kYellow, {{0.5f, 0.28f}, {0.74f, 0.08f}, {0.78f, 0.26f}});
  s.circle(kOrange, {0.5f, 0.27f}, 0.06f);
  return s.take();
}

Picture toggle(bool on) {
  Sheet s(64, 64);
  s.rect(kInk, {0.04f, 0.04f}, {0.96f, 0.96f}, 0.2f);
  s.rect(on ? kOrange : kPaper, {0.12f, 0.12f}, {0.88f, 0.88f}, 0.14f);
  if (on) {
    s.line(kWhite, {0.26f, 0.52f}, {0.44f, 0.7f}, 0.12f);
    s.line(kWhite, {0.44f, 0.7f}, {0.76f, 0.3f}, 0.12f);
  }
  return s.take();
}

Picture button(bool on) {
  Sheet s(128, 64);
  s.rect(on ? kTeal : Rgba{0.55f, 0.58f, 0.62f}, {0.02f, 0.04f}, {0.98f, 0.96f}, 0.1f);
  s.rect(on ? Rgba{0.3f, 0.82f, 0.9f} : Rgba{0.68f, 0.7f, 0.74f}, {0.05f, 0.1f}, {0.95f, 0.55f}, 0.08f);
  return s.take();
}

void notebookAt(Sheet& s, Vec2 lo, Vec2 hi, Rgba cover) {
  s.rect(kInk, lo, hi, 0.02f);
  s.rect(cover, lo + 0.012f, hi - 0.012f, 0.015f);
  s.rect(kPaper, {glm::mix(lo.x, hi.x, 0.25f), glm::mix(lo.y, hi.y, 0.2f)}, {glm::mix(lo.x, hi.x, 0.8f), glm::mix(lo.y, hi.y, 0.4f)});
  for (int i = 0; i < 5; ++i) {
    float y = glm::mix(lo.y, hi.y, 0.12f + 0.18f * float(i));
    s.circle(kWhite, {lo.x + 0.02f, y}, 0.012f);
  }
}

Picture notebook() {
  Sheet s(96, 128);
  notebookAt(s, {0.08f, 0.05f}, {0.92f, 0.95f}, {0.2f, 0.45f, 0.9f});
  return s.take();
}

// Soda: the dark drink, its lighter splashes and its foam.
constexpr Rgba kCola{0.3f, 0.15f, 0.06f}, kCaramel{0.56f, 0.31f, 0.11f}, kFoam{0.96f, 0.9f, 0.78f};

// A splash: a round middle, lobes around it and thin jets flying off, `r` across the width of a
// sheet `wide` times as wide as it is tall.
void splash(Sheet& s, Rgba c, Vec2 at, float r, int lobes, float turn, float wide) {
  s.circle(c, at, r);
  for (int i = 0; i < lobes; ++i) {
    float a = turn + 6.2831853f * float(i) / float(lobes);
    Vec2 dir{std::cos(a), std::sin(a) * wide};  // unit coordinates: keep the lobes on a circle
    s.circle(c, at + dir * r * 0.95f, r * (i % 2 ? 0.42f : 0.3f));
    s.line(c, at + dir * r, at + dir * r * 1.9f, r * 0.1f);
    s.circle(c, at + dir * r * 2.05f, r * 0.09f);
  }
}

// Over the whole view after a hit: the teacher looks through soda, so almost nothing of the school
// shows; splashes, drips running down and foam make it read as a drink, not a broken screen.
Picture sprayScreen() {
  Sheet s(480, 270);
  s.rect({kCola.r, kCola.g, kCola.b, 0.93f}, {0, 0}, {1, 1});
  unsigned seed = 7;
  auto next = [&seed] { return float((seed = seed * 1103515245u + 12345u) >> 8 & 0xffff) / 65535.0f; };
  const Rgba splashes[] = {{kCaramel.r, kCaramel.g, kCaramel.b, 0.9f}, {0.42f, 0.22f, 0.08f, 0.95f}};
  for (int i = 0; i < 9; ++i)
    splash(s, splashes[i % 2], {0.08f + 0.84f * next(), 0.1f + 0.8f * next()}, 0.05f + 0.06f * next(), 7 + i % 4,
           next() * 6.28f, 480.0f / 270);
  for (int i = 0; i < 14; ++i) {  // drips from the top edge
    float x = 0.03f + 0.94f * next(), end = 0.15f + 0.45f * next(), w = 0.008f + 0.01f * next();
    s.rect({kCaramel.r, kCaramel.g, kCaramel.b, 0.85f}, {x - w, 0}, {x + w, end}, w);
    s.circle({kCaramel.r, kCaramel.g, kCaramel.b, 0.85f}, {x, end}, w * 1.6f);
  }
  for (int i = 0; i < 70; ++i) {  // foam bubbles, a shine on some
    Vec2 at{next(), next()};
    float r = 0.004f + 0.012f * next();
    s.circle({kFoam.r, kFoam.g, kFoam.b, 0.55f}, at, r);
    if (i % 3 == 0) s.circle({1, 1, 1, 0.8f}, at - Vec2{r, r * 1.6f} * 0.35f, r * 0.35f);
  }
  return s.take();
}

// The shot in flight: a blob of soda with a shine and a few drops around it.
Picture sprayShot() {
  Sheet s(64, 64);
  splash(s, kCola, {0.5f, 0.5f}, 0.22f, 6, 0.4f, 1);
  s.circle(kCaramel, {0.5f, 0.5f}, 0.16f);
  s.circle({kFoam.r, kFoam.g, kFoam.b, 0.9f}, {0.43f, 0.42f}, 0.05f);
  return s.take();
}

// The what's-new pages: a flat scene on a sky-and-floor backdrop.
Sheet backdrop() {
  Sheet s(512, 384);
  s.rect({0.64f, 0.78f, 0.9f}, {0, 0}, {1, 0.7f});
  s.rect({0.82f, 0.78f, 0.7f}, {0, 0.7f}, {1, 1});
  return s;
}

Picture newsRuler() {
  Sheet s = backdrop();
  s.rect(kInk, {0.1f, 0.3f}, {0.9f, 0.46f}, 0.03f);
  s.rect(kPaper, {0.12f, 0.32f}, {0.88f, 0.44f}, 0.02f);
  s.rect(kOrange, {0.12f, 0.32f}, {0.62f, 0.44f}, 0.02f);
  for (int i = 0; i < 13; ++i) s.rect(kInk, {0.14f + 0.057f * float(i), 0.32f}, {0.145f + 0.057f * float(i), i % 2 ? 0.36f : 0.39f});
  for (int i = 0; i < 3; ++i) {  // footsteps forward
    float x = 0.3f + 0.2f * float(i), y = 0.84f - 0.05f * float(i % 2);
    s.circle(kInk, {x, y}, 0.035f);
    s.circle(kInk, {x + 0.035f, y - 0.06f}, 0.015f);
  }
  return s.take();
}

Picture newsNotebooks() {
  Sheet s = backdrop();
  const Rgba covers[] = {{0.9f, 0.3f, 0.25f}, {0.2f, 0.45f, 0.9f}, kGreen, kYellow, {0.6f, 0.35f, 0.8f}, kTeal, kOrange};
  for (int i = 0; i < 7; ++i) {
    float x = 0.08f + 0.12f * float(i), y = 0.3f + 0.08f * float(i % 3);
    notebookAt(s, {x, y}, {x + 0.16f, y + 0.32f}, covers[i]);
  }
  return s.take();
}

Picture newsExits() {
  Sheet s = backdrop();
  s.rect(kWoodDark, {0.36f, 0.22f}, {0.64f, 0.86f});
  s.rect({0.08f, 0.08f, 0.1f}, {0.39f, 0.25f}, {0.61f, 0.86f});
  s.rect(kGreen, {0.38f, 0.06f}, {0.62f, 0.17f}, 0.02f);
  s.polygon(kWhite, {{0.44f, 0.115f}, {0.52f, 0.08f}, {0.52f, 0.1f}, {0.57f, 0.1f}, {0.57f, 0.13f}, {0.52f, 0.13f},
                     {0.52f, 0.15f}});
  for (float x : {0.14f, 0.86f}) {  // locked exits on either side
    s.rect(kWoodDark, {x - 0.08f, 0.4f}, {x + 0.08f, 0.86f});
    s.rect(kWood, {x - 0.065f, 0.42f}, {x + 0.065f, 0.86f});
    s.line({0.85f, 0.2f, 0.2f}, {x - 0.07f, 0.45f}, {x + 0.07f, 0.82f}, 0.02f);
    s.line({0.85f, 0.2f, 0.2f}, {x + 0.07f, 0.45f}, {x - 0.07f, 0.82f}, 0.02f);
  }
  return s.take();
}

Picture newsSchool() {
  Sheet s = backdrop();
  s.rect({0.86f, 0.6f, 0.45f}, {0.15f, 0.3f}, {0.85f, 0.8f});
  s.polygon({0.7f, 0.25f, 0.2f}, {{0.1f, 0.32f}, {0.5f, 0.1f}, {0.9f, 0.32f}});
  s.circle(kWhite, {0.5f, 0.22f}, 0.045f);
  s.line(kInk, {0.5f, 0.22f}, {0.5f, 0.19f}, 0.008f);
  s.line(kInk, {0.5f, 0.22f}, {0.52f, 0.22f}, 0.008f);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 4; ++i) {
      if (row == 1 && (i == 1 || i == 2)) continue;
      float x = 0.2f + 0.17f * float(i), y = 0.38f + 0.2f * float(row);
      s.rect({0.62f, 0.78f, 0.9f}, {x, y}, {x + 0.1f, y + 0.12f}, 0.01f);
    }
  s.rect(kWood, {0.42f, 0.6f}, {0.58f, 0.8f}, 0.01f);
  return s.take();
}

}  // namespace

std::optional<Picture> drawPicture(std::string_view name) {
  if (name == "arrow") return arrow();
  if (name == "door_closed" || name == "door_open") return door(name == "door_open");
  if (name == "toggle_on" || name == "toggle_off") return toggle(name == "toggle_on");
  if (name == "button_on" || name == "button_off") return button(name == "button_on");
  if (name == "notebook") return notebook();
  if (name == "gift") return gift();
  if (name == "spray") return sprayShot();
  if (name == "spray_screen") return sprayScreen();
  if (name == "news_ruler") return newsRuler();
  if (name == "news_notebooks") return newsNotebooks();
  if (name == "news_exits") return newsExits();
  if (name == "news_school") return newsSchool();
  return std::nullopt;
}

}  // namespace hp::render
