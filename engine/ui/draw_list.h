#pragma once
// The UI trees as the painter and the hit test see them: every canvas on an active root object in
// sort order (ties: the earlier root first), and inside each its objects depth-first, parents before
// children, siblings in order. What comes later is drawn later, so it is on top.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace hp {
class Engine;
class GameObject;
}  // namespace hp

namespace hp::ui {

class Canvas;
class Graphic;
class Image;
class Text;

struct DrawItem {
  Graphic* graphic = nullptr;
  Text* text = nullptr;    // the graphic when it is a Text
  Image* image = nullptr;  // the graphic when it is an Image
  Rect rect;               // screen pixels
  float scale = 1;         // screen pixels per reference pixel (font sizes are in reference pixels)
  const Canvas* canvas = nullptr;
};

// Every active, enabled graphic of every active, enabled root canvas, in painting order.
std::vector<DrawItem> collectGraphics(Engine& engine, Vec2 screen);

struct Placement {
  Rect rect;  // screen pixels
  float scale = 1;
};
// Where `object` sits on a screen of this size; empty when it is not under a root canvas.
std::optional<Placement> placeObject(const GameObject& object, Vec2 screen);

}  // namespace hp::ui
