#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

namespace hp::ui {

namespace {

// An object without a layout of its own takes its parent's whole rect.
Rect placeChild(const GameObject& g, const Rect& parent, float scale) {
  const auto* layout = g.getComponent<RectLayout>();
  return layout ? layout->place(parent, scale) : parent;
}

void collectTree(GameObject& g, const Rect& rect, float scale, const Canvas& canvas, std::vector<DrawItem>& out) {
  for (Graphic* gr : g.getComponents<Graphic>())
    if (gr->isActiveAndEnabled())
      out.push_back({gr, dynamic_cast<Text*>(gr), dynamic_cast<Image*>(gr), rect, scale, &canvas});
  for (Transform* t : g.transform().children()) {
    GameObject& child = t->gameObject();
    if (child.activeInHierarchy()) collectTree(child, placeChild(child, rect, scale), scale, canvas, out);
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

std::optional<Placement> placeObject(const GameObject& object, Vec2 screen) {
  std::vector<const GameObject*> chain;  // object up to its root
  for (const GameObject* g = &object; g; g = g->parent()) chain.push_back(g);
  const Canvas* canvas = rootCanvas(*chain.back());
  if (!canvas) return std::nullopt;
  Placement p{Rect{{0, 0}, screen}, canvas->scaleFactor(screen)};
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) p.rect = placeChild(**it, p.rect, p.scale);
  return p;
}

}  // namespace hp::ui
