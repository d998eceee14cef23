#pragma once
// Building screens in code: canvases, boxes by anchor, labels, pictures and buttons in the game's look.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace hp::scenes::kit {

// The game's palette.
namespace palette {
inline constexpr ui::Color ink{0.13f, 0.15f, 0.22f, 1};        // text on paper
inline constexpr ui::Color paper{0.97f, 0.95f, 0.89f, 1};      // panels
inline constexpr ui::Color chalkboard{0.16f, 0.27f, 0.22f, 1};  // screen backgrounds
inline constexpr ui::Color accent{0.96f, 0.62f, 0.18f, 1};     // buttons
inline constexpr ui::Color muted{0.55f, 0.55f, 0.55f, 1};      // disabled
inline constexpr ui::Color chalk{0.95f, 0.97f, 0.95f, 1};      // text on the board
inline constexpr ui::Color shade{0, 0, 0, 0.55f};              // dims what is behind a panel
}  // namespace palette

// Where a box sits in its parent: anchors, pivot, size and offset in reference pixels.
struct Box {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, size{100, 100}, pos{0, 0};

  static Box fill(float margin = 0) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-2 * margin, -2 * margin}, {0, 0}}; }
  // A fixed-size box pinned to a point of the parent (anchor 0..1, y down) with an offset.
  static Box at(Vec2 anchor, Vec2 size, Vec2 pos = {0, 0}) { return {anchor, anchor, anchor, size, pos}; }
};

GameObject& canvas(Engine& e, const std::string& name, int sortOrder = 0);
GameObject& box(GameObject& parent, const std::string& name, const Box& b);
ui::Image& panel(GameObject& parent, const std::string& name, const Box& b, ui::Color color);
ui::Text& label(GameObject& parent, const std::string& name, const Box& b, const std::string& text, float size = 40,
                ui::Color color = palette::ink);
ui::Image& picture(GameObject& parent, const std::string& name, const Box& b, const std::string& sprite);
// A button with its caption in a child object named "Text".
ui::Button& button(GameObject& parent, const std::string& name, const Box& b, const std::string& caption,
                   ui::Color color = palette::accent);
ui::Toggle& toggle(GameObject& parent, const std::string& name, const Box& b, const std::string& caption);
ui::Slider& slider(GameObject& parent, const std::string& name, const Box& b, float min, float max);

// Binds a button to an operation of a component by name, as a scene editor would: the call is
// dropped once the component is gone.
void onClick(ui::Button& button, Component& target, std::string operation);

}  // namespace hp::scenes::kit
