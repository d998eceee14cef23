#include "engine/ui/key_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace hp::ui {

namespace {

constexpr float kAcrossWeight = 2;  // an arrow prefers a widget in line over a nearer one off to the side
constexpr float kSliderSteps = 10;  // presses from one end of a slider to the other

bool isShownCanvas(const GameObject& root) {
  const auto* c = root.getComponent<Canvas>();
  return root.activeInHierarchy() && c && c->isActiveAndEnabled();
}

void collect(GameObject& g, std::vector<Selectable*>& out) {
  if (auto* off = g.getComponent<NoKeyFocus>(); off && off->isActiveAndEnabled()) return;
  for (Selectable* s : g.getComponents<Selectable>())
    if (s->isActiveAndEnabled()) out.push_back(s);
  for (Transform* t : g.transform().children())
    if (t->gameObject().activeInHierarchy()) collect(t->gameObject(), out);
}

// The rects overlap across the way an arrow goes: one lies straight that way of the other, as a wide
// slider right above a button does.
bool inLine(const Rect& a, const Rect& b, int across) {
  return a.min[across] < b.max()[across] && b.min[across] < a.max()[across];
}

// The widget an arrow goes to from `here`, or null: of those whose centres lie that way, one in line
// before any other; in line, the nearest (then the one closer to straight ahead); off line, the
// nearest with the distance to the side counting double.
const KeyFocus::Spot* nearest(const std::vector<KeyFocus::Spot>& spots, const KeyFocus::Spot& here, Vec2 dir) {
  const int across = dir.x != 0 ? 1 : 0;
  const KeyFocus::Spot* best = nullptr;
  std::tuple<bool, float, float> bestScore{true, std::numeric_limits<float>::max(), 0};
  for (const KeyFocus::Spot& s : spots) {
    Vec2 d = s.rect.center() - here.rect.center();
    float along = d.x * dir.x + d.y * dir.y, aside = std::abs(d[across]);
    if (s.widget == here.widget || along <= 0) continue;
    auto score = inLine(s.rect, here.rect, across) ? std::tuple{false, along, aside}
                                                    : std::tuple{true, along + kAcrossWeight * aside, 0.0f};
    if (score < bestScore) best = &s, bestScore = score;
  }
  return best;
}

void nudge(Slider& slider, float side) {
  float step = (slider.maxValue() - slider.minValue()) / kSliderSteps;
  if (slider.wholeNumbers()) step = std::max(step, 1.0f);
  if (slider.direction == SliderDirection::RightToLeft) side = -side;
  slider.setValue(slider.value() + side * step);
}

}  // namespace

GameObject* KeyFocus::focused() const {
  return focused_ && focused_->gameObject().activeInHierarchy() ? &focused_->gameObject() : nullptr;
}

std::vector<KeyFocus::Spot> KeyFocus::usable(Engine& engine, UiSystem& ui) {
  std::vector<Selectable*> all;
  for (GameObject* root : engine.roots())
    if (isShownCanvas(*root)) collect(*root, all);
  const Rect screen{{0, 0}, ui.screenSize()};
  std::vector<Spot> out;
  for (Selectable* s : all) {
    auto rect = ui.rectOf(s->gameObject());
    if (!s->interactable() || !rect || !screen.contains(rect->center())) continue;
    if (ui.hitTest(rect->center()).receiver == &s->gameObject()) out.push_back({s, *rect});
  }
  return out;
}

void KeyFocus::readingOrder(std::vector<Spot>& spots) {
  std::stable_sort(spots.begin(), spots.end(),
                   [](const Spot& a, const Spot& b) { return a.rect.center().y < b.rect.center().y; });
  // A row is the topmost widget left and those whose centres are level with it.
  for (auto row = spots.begin(); row != spots.end();) {
    float bottom = row->rect.max().y;
    auto end = std::find_if(row + 1, spots.end(), [&](const Spot& s) { return s.rect.center().y >= bottom; });
    std::stable_sort(row, end, [](const Spot& a, const Spot& b) { return a.rect.center().x < b.rect.center().x; });
    row = end;
  }
}

void KeyFocus::update(Engine& engine, UiSystem& ui) {
  std::vector<Spot> spots = usable(engine, ui);
  readingOrder(spots);
  auto isNew = [&](const Spot& s) {
    return std::none_of(usableBefore_.begin(), usableBefore_.end(), [&](const Ref<Selectable>& r) { return r.get() == s.widget; });
  };
  bool appeared = std::any_of(spots.begin(), spots.end(), isNew);
  usableBefore_.clear();
  for (const Spot& s : spots) usableBefore_.emplace_back(s.widget);
  if (spots.empty()) {
    focused_.reset();
    return;
  }
  auto at = std::find_if(spots.begin(), spots.end(), [&](const Spot& s) { return s.widget == focused_.get(); });
  if (appeared || at == spots.end()) {
    at = std::max_element(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
      return a.widget->focusPriority < b.widget->focusPriority;
    });
    focused_ = at->widget;
  }
  keys(engine, ui, spots, std::size_t(at - spots.begin()));
}

void KeyFocus::keys(Engine& engine, UiSystem& ui, const std::vector<Spot>& spots, std::size_t at) {
  Input& in = engine.input();
  const Spot& here = spots[at];
  if (in.takeKeyDown(Key::Tab)) {
    std::size_t n = spots.size();
    focused_ = spots[(at + (in.getKey(Key::Shift) ? n - 1 : 1)) % n].widget;
    return;
  }
  bool activate = in.takeKeyDown(Key::Return);
  if (in.takeKeyDown(Key::Space) || activate) {
    ui.activate(here.widget->gameObject());
    return;
  }
  auto* slider = dynamic_cast<Slider*>(here.widget);
  const std::pair<Key, Vec2> arrows[] = {{Key::Left, {-1, 0}}, {Key::Right, {1, 0}}, {Key::Up, {0, -1}}, {Key::Down, {0, 1}}};
  for (auto [key, dir] : arrows) {
    if (!in.takeKeyDown(key)) continue;
    if (slider && dir.y == 0) nudge(*slider, dir.x);
    else if (const Spot* next = nearest(spots, here, dir)) focused_ = next->widget;
  }
}

}  // namespace hp::ui
