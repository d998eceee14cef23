/*
 * Small builders that the screens are put together from. The widget builders go through box, which
 * creates the child object and its layout; panel, label and the others add the visible component
 * and return it, so callers can adjust it or reach its object. Whether a part takes presses is
 * decided here too: decoration is switched off so that it does not cover the control beneath.
 */
#include "scenes/ui_kit.h"

namespace hp::scenes::kit {

GameObject& canvas(Engine& e, const std::string& name, int sortOrder) {
  auto& g = e.createObject(name);
  auto& c = g.addComponent<ui::Canvas>();
  c.sortOrder = sortOrder;
  c.screenMatch = ui::Canvas::ScreenMatch::Expand;  // every screen is laid out inside 1920 x 1080
  return g;
}

// The size is added to the span between the anchors: with equal anchors it is the size itself,
// while Box::fill(8) gives -16, so a parent 100 wide yields a box 84 wide.
GameObject& box(GameObject& parent, const std::string& name, const Box& b) {
  auto& g = parent.engine().createObject(name, &parent);
  auto& r = g.addComponent<ui::RectLayout>();
  r.anchorMin = b.anchorMin;
  r.anchorMax = b.anchorMax;
  r.pivot = b.pivot;
  r.sizeDelta = b.size;
  r.anchoredPosition = b.pos;
  return g;
}

// Leaves raycastTarget as it is; a purely decorative panel has to be switched off by the caller.
ui::Image& panel(GameObject& parent, const std::string& name, const Box& b, ui::Color color) {
  auto& img = box(parent, name, b).addComponent<ui::Image>();
  img.color = color;
  return img;
}

ui::Text& label(GameObject& parent, const std::string& name, const Box& b, const std::string& text, float size,
                ui::Color color) {
  auto& t = box(parent, name, b).addComponent<ui::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.raycastTarget = false;
  return t;
}

ui::Image& picture(GameObject& parent, const std::string& name, const Box& b, const std::string& sprite) {
  auto& img = panel(parent, name, b, ui::colors::white);
  img.sprite = sprite;
  img.raycastTarget = false;
  return img;
}

ui::Button& button(GameObject& parent, const std::string& name, const Box& b, const std::string& caption,
                   ui::Color color) {
  auto& bg = panel(parent, name, b, color);
  // The caption takes 45% of the height up to 44: a button 90 high gets 40.5, one 130 high stops
  // at 44. It needs a fixed height, since a stretched box has a zero or negative size.y.
  label(bg.gameObject(), "Text", Box::fill(8), caption, std::min(44.0f, b.size.y * 0.45f));
  return bg.gameObject().addComponent<ui::Button>();
}

// The row's height sets everything: at 60 the knob is a 60 square, the checkmark is inset by 12 on
// each side, and the label starts at 80 and takes the remaining width. Pass a box with a real
// height.
ui::Toggle& toggle(GameObject& parent, const std::string& name, const Box& b, const std::string& caption) {
  auto& row = box(parent, name, b);
  auto& knob = panel(row, "Background", Box{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {b.size.y, b.size.y}, {0, 0}},
                     palette::paper);
  auto& check = panel(knob.gameObject(), "Checkmark", Box::fill(b.size.y * 0.2f), palette::accent);
  check.raycastTarget = false;
  label(row, "Label", Box{{0, 0}, {1, 1}, {0, 0.5f}, {-b.size.y - 20, 0}, {b.size.y + 20, 0}}, caption, 38,
        palette::chalk)
      .hAlign = ui::HAlign::Left;
  auto& t = row.addComponent<ui::Toggle>();
  t.checkmark = &check;
  return t;
}

ui::Slider& slider(GameObject& parent, const std::string& name, const Box& b, float min, float max) {
  auto& track = panel(parent, name, b, palette::paper);
  auto& fill = panel(track.gameObject(), "Fill", Box::fill(6), palette::accent);
  fill.fillMethod = ui::FillMethod::Horizontal;
  fill.raycastTarget = false;
  auto& s = track.gameObject().addComponent<ui::Slider>();
  s.setRange(min, max);
  s.fill = &fill;
  return s;
}

void onClick(ui::Button& button, Component& target, std::string operation) {
  // Checked while the screen is being built, not at the first press, and before the text is moved
  // into the handler.
  target.checkOperation(operation);
  button.onClick.subscribe([t = Ref<Component>(&target), op = std::move(operation)] {
    if (t) t->callOrReport(op);
  });
}

}  // namespace hp::scenes::kit
