/*
 * Acts on the UI by path and reports on it. An action first resolves the path to an object and its
 * rect, then hit-tests the point it is going to use, and only then queues input, so a failed check
 * comes back as a reason and leaves no event behind. Success does not mean that the widget has
 * reacted: it does so when the UI system routes the queued events. inspect and usableWidgets queue
 * nothing.
 */
#include "engine/ui/ui_automation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/key_focus.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace hp::ui {

namespace {

UiResult fail(std::string reason) { return {false, std::move(reason)}; }
const UiResult kOk{true, {}};

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

bool isWithin(const GameObject& g, const GameObject& ancestor) {
  for (const GameObject* p = &g; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// The far edges of a rect are outside it (see Rect::contains); pull a point on them just inside.
Vec2 inside(const Rect& r, Vec2 p) {
  // nextafter moves by the smallest step a float allows. A left-to-right slider at its maximum
  // needs this, because positionOf puts that value exactly on the far edge.
  return {std::min(p.x, std::nextafter(r.max().x, r.min.x)), std::min(p.y, std::nextafter(r.max().y, r.min.y))};
}

// The object at a path and its screen rect.
struct Target {
  GameObject* object = nullptr;
  Rect rect;
};

UiResult reach(Engine& engine, std::string_view path, Target& out) {
  GameObject* g = engine.find(path);
  if (!g) return fail("no object at " + inQuotes(path));
  if (!g->activeInHierarchy()) return fail(inQuotes(path) + " is inactive");
  auto& ui = engine.system<UiSystem>();
  auto rect = ui.rectOf(*g);
  if (!rect) return fail(inQuotes(path) + " is not under an active root canvas");
  out = {g, *rect};
  // An object without a Selectable passes, so anything else that handles the pointer can be
  // clicked or dragged too.
  if (auto* s = g->getComponent<Selectable>(); s && !s->interactable())
    return fail(inQuotes(path) + " is not interactable");
  return kOk;
}

UiResult reachableAt(Engine& engine, const Target& t, std::string_view path, Vec2 point) {
  auto& ui = engine.system<UiSystem>();
  if (!Rect{{0, 0}, ui.screenSize()}.contains(point) || !t.rect.contains(point))
    return fail(inQuotes(path) + " is off screen or has no area");
  UiSystem::Hit hit = ui.hitTest(point);
  // The receiver is compared, not the graphic: a label inside a button may catch the pointer while
  // the press climbs to the button.
  if (hit.receiver == t.object) return kOk;
  if (!hit.graphic) return fail(inQuotes(path) + " has no raycast target to catch the pointer");
  // The hit graphic belongs to the object or to something below it, yet the press goes elsewhere:
  // either the object has no active handler, or one nearer to the graphic takes it.
  if (isWithin(hit.graphic->gameObject(), *t.object)) return fail(inQuotes(path) + " takes no pointer input");
  return fail(inQuotes(path) + " is covered by " + inQuotes(hit.graphic->gameObject().path()));
}

void tap(Engine& engine, Vec2 at) {
  // Both events are queued at once; they are routed in order, so a press and release at one point
  // still make a click.
  engine.input().pointer({PointerPhase::Down, at});
  engine.input().pointer({PointerPhase::Up, at});
}

}  // namespace

UiResult click(Engine& engine, std::string_view path) {
  Target t;
  if (auto r = reach(engine, path, t); !r) return r;
  Vec2 at = t.rect.center();
  if (auto r = reachableAt(engine, t, path, at); !r) return r;
  tap(engine, at);
  return kOk;
}

UiResult setToggle(Engine& engine, std::string_view path, bool on) {
  Target t;
  if (auto r = reach(engine, path, t); !r) return r;
  auto* toggle = t.object->getComponent<Toggle>();
  if (!toggle) return fail(inQuotes(path) + " has no toggle");
  // The state changes only when a queued click is routed, so let a frame pass before relying on it
  // or calling again.
  if (toggle->isOn() == on) return kOk;
  return click(engine, path);
}

UiResult setSlider(Engine& engine, std::string_view path, float value) {
  Target t;
  if (auto r = reach(engine, path, t); !r) return r;
  auto* slider = t.object->getComponent<Slider>();
  if (!slider) return fail(inQuotes(path) + " has no slider");
  // The negated test refuses NaN as well as values out of range.
  if (!(value >= slider->minValue() && value <= slider->maxValue()))
    return fail("value " + std::to_string(value) + " is outside " + inQuotes(path) + "'s range " +
                std::to_string(slider->minValue()) + ".." + std::to_string(slider->maxValue()));
  Vec2 at = inside(t.rect, slider->positionOf(t.rect, value));
  if (auto r = reachableAt(engine, t, path, at); !r) return r;
  tap(engine, at);
  return kOk;
}

UiResult wheel(Engine& engine, std::string_view path, float notches) {
  Target t;
  if (auto r = reach(engine, path, t); !r) return r;
  Vec2 at = t.rect.center();
  auto& ui = engine.system<UiSystem>();
  if (!Rect{{0, 0}, ui.screenSize()}.contains(at) || !t.rect.contains(at))
    return fail(inQuotes(path) + " is off screen or has no area");
  UiSystem::Hit hit = ui.hitTest(at);
  // Only the graphic matters here: the scroll view is looked up from it, and nothing has to handle
  // the pointer.
  if (!hit.graphic || !isWithin(hit.graphic->gameObject(), *t.object))
    return fail(inQuotes(path) + (hit.graphic ? " is covered by " + inQuotes(hit.graphic->gameObject().path())
                                              : " has no raycast target under its centre"));
  engine.input().wheel({at, notches});
  return kOk;
}

Drag::Drag(Engine& engine, std::string_view path, Vec2 delta, int steps)
    : engine_(engine), delta_(delta), steps_(steps) {
  // next() divides by the number of steps, so zero must never get that far.
  if (steps < 1) {
    check_ = fail("a drag needs at least one step, got " + std::to_string(steps));
    return;
  }
  Target t;
  check_ = reach(engine, path, t);
  from_ = t.rect.center();
  if (check_) check_ = reachableAt(engine, t, path, from_);
}

bool Drag::next() {
  if (!check_ || queued_ > steps_ + 1) return false;
  // With 4 steps there are 6 events: the press at i = 0, moves at 1/4, 2/4, 3/4 and 4/4 of the
  // delta, and the release at i = 5, which min holds at the full delta.
  int i = queued_++;
  PointerPhase phase = i == 0 ? PointerPhase::Down : i <= steps_ ? PointerPhase::Move : PointerPhase::Up;
  engine_.input().pointer({phase, from_ + delta_ * (float(std::min(i, steps_)) / float(steps_))});
  return true;
}

WidgetState inspect(Engine& engine, std::string_view path) {
  WidgetState s;
  s.path = path;
  GameObject* g = engine.find(path);
  if (!g) return s;
  s.found = true;
  s.active = g->activeInHierarchy();
  const Text* text = g->getComponent<Text>();
  if (!text) text = g->getComponentInChildren<Text>(true);
  if (text) s.text = text->text;
  if (auto* sel = g->getComponent<Selectable>()) s.interactable = sel->interactable();
  if (auto* toggle = g->getComponent<Toggle>()) s.isOn = toggle->isOn();
  if (auto* slider = g->getComponent<Slider>()) s.value = slider->value();
  if (auto* image = g->getComponent<Image>(); image && image->fillMethod != FillMethod::None)
    s.fill = image->fillAmount();
  if (GameObject* f = engine.system<UiSystem>().focused(); f && isWithin(*f, *g)) s.focused = f->path();
  return s;
}

std::vector<WidgetPlace> usableWidgets(Engine& engine) {
  auto& ui = engine.system<UiSystem>();
  const Vec2 screen = ui.screenSize();
  std::vector<WidgetPlace> out;
  for (const KeyFocus::Spot& s : KeyFocus::shown(engine, ui)) {
    // A row scrolled beyond the window's edge would otherwise count as outside below and be
    // listed, although the player must scroll to it first.
    if (s.scrolledOut) continue;
    // The part inside the window: a widget spanning x = -40..60 gives 0..60 and is tested at 30,
    // not at its own centre of 10.
    Vec2 lo = glm::max(s.rect.min, Vec2{0, 0}), hi = glm::min(s.rect.max(), screen);
    bool outside = hi.x <= lo.x || hi.y <= lo.y;
    if (outside || ui.hitTest(inside(s.rect, (lo + hi) * 0.5f)).receiver == &s.widget->gameObject())
      out.push_back({s.widget->gameObject().path(), s.rect});
  }
  return out;
}

}  // namespace hp::ui
