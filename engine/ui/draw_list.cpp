/*
 * Walks the UI trees from the root canvases down, turning each object's layout into a screen rect.
 * collectGraphics goes through whole trees and lists what gets painted, while placeObject follows
 * just one object's chain of parents. Both place children through placeChild, so the rect reported
 * for an object matches the one its graphics are drawn in.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace hp::ui {

namespace {

const ScrollView* scrollViewOf(const GameObject& g) {
  const auto* view = g.getComponent<ScrollView>();
  return view && view->isActiveAndEnabled() ? view : nullptr;
}

// An object without a layout of its own takes its parent's whole rect; a scroll view's rows move up
// by its scroll.
Rect placeChild(const GameObject& g, const Rect& parent, float scale) {
  const auto* layout = g.getComponent<RectLayout>();
  Rect r = layout ? layout->place(parent, scale) : parent;
  // The offset is in reference pixels: 50 at scale 2 lifts a row by 100 screen pixels, and its
  // descendants with it.
  if (const ScrollView* view = g.parent() ? scrollViewOf(*g.parent()) : nullptr) r.min.y -= view->offset() * scale;
  return r;
}

void collectTree(GameObject& g, const Rect& rect, float scale, const Canvas& canvas, std::vector<DrawItem>& out) {
  for (Graphic* gr : g.getComponents<Graphic>())
    if (gr->isActiveAndEnabled())
      out.push_back({gr, dynamic_cast<Text*>(gr), dynamic_cast<Image*>(gr), rect, scale, &canvas});
  const bool clips = scrollViewOf(g) != nullptr;
  for (Transform* t : g.transform().children()) {
    GameObject& child = t->gameObject();
    if (!child.activeInHierarchy()) continue;
    Rect placed = placeChild(child, rect, scale);
    // A row out of view is dropped with its whole subtree; the descendants of a shown row are not
    // tested against this view.
    if (!clips || ScrollView::shows(placed, rect)) collectTree(child, placed, scale, canvas, out);
  }
}

const Canvas* rootCanvas(const GameObject& root) {
  const auto* c = root.getComponent<Canvas>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

std::vector<DrawItem> collectGraphics(Engine& engine, Vec2 screen) {
  std::vector<std::pair<const Canvas*, GameObject*>> canvases;
  for (GameObject* root : engine.roots())
    if (const Canvas* c = rootCanvas(*root)) canvases.emplace_back(c, root);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first->sortOrder < b.first->sortOrder; });
  std::vector<DrawItem> out;
  for (auto& [canvas, root] : canvases)
    collectTree(*root, Rect{{0, 0}, screen}, canvas->scaleFactor(screen), *canvas, out);
  return out;
}

// Ignores whether the object is active or scrolled out of view; only the root's canvas has to be
// active and enabled.
std::optional<Placement> placeObject(const GameObject& object, Vec2 screen) {
  std::vector<const GameObject*> chain;  // object up to its root
  for (const GameObject* g = &object; g; g = g->parent()) chain.push_back(g);
  const Canvas* canvas = rootCanvas(*chain.back());
  if (!canvas) return std::nullopt;
  Placement p{Rect{{0, 0}, screen}, canvas->scaleFactor(screen)};
  // Starts below the root, whose rect is the whole screen even if it has a layout.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) p.rect = placeChild(**it, p.rect, p.scale);
  return p;
}

}  // namespace hp::ui
