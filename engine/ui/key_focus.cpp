#include "engine/ui/key_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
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

struct Shown {
  Selectable* widget;
  bool gameControl;
};

void collect(GameObject& g, bool gameControl, std::vector<Shown>& out) {
  if (auto* mark = g.getComponent<GameControls>(); mark && mark->isActiveAndEnabled()) gameControl = true;
  for (Selectable* s : g.getComponents<Selectable>())
    if (s->isActiveAndEnabled()) out.push_back({s, gameControl});
  for (Transform* t : g.transform().children())
    if (t->gameObject().activeInHierarchy()) collect(t->gameObject(), gameControl, out);
}

// The rects overlap across the way an arrow goes: one lies straight that way of the other, as a wide
// slider right above a button does.
bool inLine(const Rect& a, const Rect& b, int across) {
  return a.min[across] < b.max()[across] && b.min[across] < a.max()[across];
}

// The widget an arrow goes to from `here`, or null (never a game's control, whose arrows are the
// game's): of those whose centres lie that way, one in line
// before any other; in line, the nearest (then the one closer to straight ahead); off line, the
// nearest with the distance to the side counting double.
const KeyFocus::Spot* nearest(const std::vector<KeyFocus::Spot>& spots, const KeyFocus::Spot& here, Vec2 dir) {
  const int across = dir.x != 0 ? 1 : 0;
  const KeyFocus::Spot* best = nullptr;
  std::tuple<bool, float, float> bestScore{true, std::numeric_limits<float>::max(), 0};
  for (const KeyFocus::Spot& s : spots) {
    Vec2 d = s.rect.center() - here.rect.center();
    float along = d.x * dir.x + d.y * dir.y, aside = std::abs(d[across]);
    if (s.widget == here.widget || s.gameControl || along <= 0) continue;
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

std::vector<KeyFocus::Spot> KeyFocus::shown(Engine& engine, UiSystem& ui) {
  std::vector<Shown> all;
  for (GameObject* root : engine.roots())
    if (isShownCanvas(*root)) collect(*root, false, all);
  std::vector<Spot> out;
  for (auto [s, gameControl] : all)
    if (auto rect = ui.rectOf(s->gameObject()); s->interactable() && rect)
      out.push_back({s, *rect, gameControl, scrolledOut(s->gameObject(), ui.screenSize()).has_value()});
  return out;
}

std::vector<KeyFocus::Spot> KeyFocus::usable(Engine& engine, UiSystem& ui) {
  const Rect screen{{0, 0}, ui.screenSize()};
  std::vector<Spot> out = shown(engine, ui);
  auto reachable = [&](const Spot& s) {
    if (auto out = scrolledOut(s.widget->gameObject(), ui.screenSize())) {
      Vec2 middle = out->viewport.center();
      auto hit = ui.hitTest(middle);
      return screen.contains(middle) && hit.graphic &&
             hit.graphic->gameObject().getComponentInParent<ScrollView>() == out->view;
    }
    return screen.contains(s.rect.center()) && ui.hitTest(s.rect.center()).receiver == &s.widget->gameObject();
  };
  std::erase_if(out, [&](const Spot& s) { return !reachable(s); });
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

const std::vector<KeyFocus::Spot>& KeyFocus::look(Engine& engine, UiSystem& ui, std::size_t& at) {
  auto here = [&]() -> const std::vector<Spot>& {
    auto it = std::find_if(spots_.begin(), spots_.end(), [&](const Spot& s) { return s.widget == focused_.get(); });
    at = std::size_t(it - spots_.begin());
    return spots_;
  };
  if (lookedAt_ == engine.time().frameCount) return here();
  lookedAt_ = engine.time().frameCount;
  spots_ = usable(engine, ui);
  std::vector<Spot>& spots = spots_;
  readingOrder(spots);
  // A game's controls come and go as it plays (the step button between steps): no new screen.
  auto isNew = [&](const Spot& s) {
    return !s.gameControl && std::none_of(usableBefore_.begin(), usableBefore_.end(),
                                          [&](const Ref<Selectable>& r) { return r.get() == s.widget; });
  };
  bool appeared = std::any_of(spots.begin(), spots.end(), isNew);
  usableBefore_.clear();
  for (const Spot& s : spots) usableBefore_.emplace_back(s.widget);
  auto pick = std::find_if(spots.begin(), spots.end(), [&](const Spot& s) { return s.widget == focused_.get(); });
  if (appeared || pick == spots.end()) {
    pick = spots.end();
    for (auto s = spots.begin(); s != spots.end(); ++s)
      if (!s->gameControl && (pick == spots.end() || s->widget->focusPriority > pick->widget->focusPriority)) pick = s;
    focused_ = pick == spots.end() ? nullptr : pick->widget;
    reveal(ui);
  }
  return here();
}

GameObject* KeyFocus::focused(Engine& engine, UiSystem& ui) {
  std::size_t at = 0;
  look(engine, ui, at);
  return focused_ && focused_->gameObject().activeInHierarchy() ? &focused_->gameObject() : nullptr;
}

void KeyFocus::update(Engine& engine, UiSystem& ui) {
  const Input& in = engine.input();
  const Key answered[] = {Key::Tab, Key::Return, Key::Space, Key::Left, Key::Right, Key::Up, Key::Down};
  if (std::none_of(std::begin(answered), std::end(answered), [&](Key k) { return in.getKeyDown(k); })) return;
  std::size_t at = 0;
  const std::vector<Spot>& spots = look(engine, ui, at);
  keys(engine, ui, spots, at);
  reveal(ui);
}

void KeyFocus::reveal(UiSystem& ui) {
  if (!focused_) return;
  if (auto out = scrolledOut(focused_->gameObject(), ui.screenSize())) out->view->reveal(out->row, out->viewport, out->scale);
}

void KeyFocus::keys(Engine& engine, UiSystem& ui, const std::vector<Spot>& spots, std::size_t at) {
  Input& in = engine.input();
  const std::size_t n = spots.size();
  if (n == 0) return;
  if (in.takeKeyDown(Key::Tab)) {  // from no focus, Tab goes to the first and Shift+Tab to the last
    bool back = in.getKey(Key::Shift);
    focused_ = spots[at == n ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n].widget;
    return;
  }
  if (at == n) return;
  const Spot& here = spots[at];
  bool activate = in.takeKeyDown(Key::Return);
  if (!here.gameControl) activate = in.takeKeyDown(Key::Space) || activate;
  if (activate) {
    ui.activate(here.widget->gameObject());
    return;
  }
  if (here.gameControl) return;  // the arrows are the game's
  auto* slider = dynamic_cast<Slider*>(here.widget);
  const std::pair<Key, Vec2> arrows[] = {{Key::Left, {-1, 0}}, {Key::Right, {1, 0}}, {Key::Up, {0, -1}}, {Key::Down, {0, 1}}};
  for (auto [key, dir] : arrows) {
    if (!in.takeKeyDown(key)) continue;
    if (slider && dir.y == 0) nudge(*slider, dir.x);
    else if (const Spot* next = nearest(spots, here, dir)) focused_ = next->widget;
  }
}

}  // namespace hp::ui
