/*
 * Routes each frame's pointer and wheel events to the UI objects under them. A press fixes the
 * gesture and its receiver; drags and the release then go to that receiver wherever the pointer
 * is, and a click follows only if the release still hits it. Events that are not the UI's are kept
 * for the game until the next beginFrame. Each hit test collects the graphics anew, so it reflects
 * what handlers have just changed.
 */
#include "engine/ui/ui_system.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/scroll_view.h"

namespace hp::ui {

namespace {

bool hasHandler(const GameObject& g) {
  for (auto& c : g.components())
    if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
  return false;
}

}  // namespace

void UiSystem::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log::error("UI screen size " + std::to_string(width) + "x" + std::to_string(height) + " is not positive; kept " +
               std::to_string(int(screen_.x)) + "x" + std::to_string(int(screen_.y)));
    return;
  }
  screen_ = {float(width), float(height)};
}

std::optional<Rect> UiSystem::rectOf(const GameObject& object) const {
  auto p = placeObject(object, screen_);
  if (!p) return std::nullopt;
  return p->rect;
}

std::optional<Rect> UiSystem::focusRing() {
  GameObject* widget = focused();
  if (!widget || scrolledOut(*widget, screen_)) return std::nullopt;
  return rectOf(*widget);
}

std::vector<DrawItem> UiSystem::drawList() const {
  auto items = collectGraphics(engine_, screen_);
  // Only drawing leaves these out; hitTest does not look at alpha, so a fully transparent raycast
  // target can still catch a press.
  std::erase_if(items, [](const DrawItem& d) { return d.graphic->color.a <= 0; });
  return items;
}

UiSystem::Hit UiSystem::hitTest(Vec2 pos) const {
  auto items = collectGraphics(engine_, screen_);
  // Items come in painting order, so the last one is on top and the walk runs backwards.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->rect.contains(pos)) continue;
    Hit hit{it->graphic, nullptr};
    for (GameObject* g = &it->graphic->gameObject(); g && !hit.receiver; g = g->parent())
      if (hasHandler(*g)) hit.receiver = g;
    // The first target found ends the search even without a receiver, so it still shields what
    // lies beneath it.
    return hit;
  }
  return {};
}

bool UiSystem::pointerOverUi() const {
  return gesture_ == Gesture::Ui || hitTest(engine_.input().pointerPosition()).graphic;
}

void UiSystem::beginFrame() {
  unhandled_.clear();
  for (const PointerEvent& e : engine_.input().pointerEvents()) route(e);
  for (const WheelEvent& e : engine_.input().wheelEvents()) scroll(e);
}

// The wheel scrolls the nearest scroll view above what the pointer is over, as the player sees it.
void UiSystem::scroll(const WheelEvent& e) {
  Hit hit = hitTest(e.position);
  auto* view = hit.graphic ? hit.graphic->gameObject().getComponentInParent<ScrollView>() : nullptr;
  if (!view || !view->isActiveAndEnabled()) return;
  // Notches are positive upwards while the offset grows downwards: with a step of 100, one notch
  // down (-1) scrolls by +100.
  if (auto p = placeObject(view->gameObject(), screen_)) view->scrollBy(-e.notches * view->step, p->rect, p->scale);
}

template <class Fn>
void UiSystem::deliver(GameObject* target, Fn fn) {
  if (!target) return;
  // Handlers may add, remove or destroy components: hold handles, check each before the call.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
  // Whether a handler is enabled is asked here, not while collecting, because an earlier handler
  // may have switched it off.
  for (auto& h : handlers)
    if (h && h->isActiveAndEnabled()) fn(*dynamic_cast<PointerHandler*>(h.get()));
}

void UiSystem::activate(GameObject& object) {
  deliver(&object, [](PointerHandler& h) { h.onPointerClick(); });
}

void UiSystem::route(const PointerEvent& e) {
  const Vec2 pos = e.position, delta = pos - lastPos_;
  Hit hit = hitTest(pos);
  bool overUi = hit.graphic != nullptr;
  // Decided before the switch, since release clears the gesture: letting go of a UI press outside
  // the UI must still not reach the game.
  bool ours = gesture_ == Gesture::Ui || (gesture_ == Gesture::None && overUi);
  switch (e.phase) {
    case PointerPhase::Down:
      if (gesture_ == Gesture::Ui) {  // the front end lost a release: end that press without a click
        release(lastPos_, {0, 0}, false);
        // The handlers just called may have changed what lies under the pointer, so the earlier
        // hit is out of date.
        hit = hitTest(pos);
        overUi = hit.graphic != nullptr;
      }
      // A new press belongs to whoever it lands on, whatever gesture was still open.
      ours = overUi;
      press(pos, hit);
      break;
    case PointerPhase::Move:
      if (gesture_ == Gesture::Ui) deliver(pressed_.get(), [&](PointerHandler& h) { h.onPointerDrag(pos, delta); });
      break;
    case PointerPhase::Up:
      if (gesture_ == Gesture::Ui) release(pos, delta, true);
      gesture_ = Gesture::None;
      break;
  }
  if (!ours) unhandled_.push_back(e);
  lastPos_ = pos;
}

void UiSystem::press(Vec2 pos, const Hit& hit) {
  gesture_ = hit.graphic ? Gesture::Ui : Gesture::Game;
  pressed_ = hit.receiver;
  deliver(hit.receiver, [&](PointerHandler& h) { h.onPointerDown(pos, Vec2{0, 0}); });
}

void UiSystem::release(Vec2 pos, Vec2 delta, bool mayClick) {
  // The state is cleared before the handlers run, so the receiver is held here; it is tested again
  // before the click, as its own handlers may have destroyed it.
  Ref<GameObject> target = pressed_;
  gesture_ = Gesture::None;
  pressed_.reset();
  deliver(target.get(), [&](PointerHandler& h) { h.onPointerUp(pos, delta); });
  // The release handlers may have moved or hidden things: ask again what is under the pointer.
  if (mayClick && target && hitTest(pos).receiver == target.get())
    deliver(target.get(), [](PointerHandler& h) { h.onPointerClick(); });
}

}  // namespace hp::ui
