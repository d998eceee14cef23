#pragma once
// Paints the engine's UI draw list with Dear ImGui's draw lists: images (sprite or flat colour, with
// their fill), texts in DejaVu Sans (ui_fonts.h), and the pressed and disabled look
// of buttons, toggles and sliders, and the ring around the widget the keys focus. Owns the ImGui context; the dev overlay draws into the same frame.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/texture_cache.h"
#include "engine/render/ui_fonts.h"
#include "engine/ui/draw_list.h"

struct ImFont;
struct ImDrawList;

namespace hp {
class Component;
}

namespace hp::render {

class UiPainter {
 public:
  // `fonts` is baking (UiFontBake::start); the first frame waits for it.
  UiPainter(TextureCache& textures, std::unique_ptr<UiFontBake> fonts);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Makes the picture `c` paints (an image's sprite), so that painting it later makes nothing. For
  // every component of a scene as it loads, shown or not yet.
  void prepare(const Component& c);
  // Starts an ImGui frame over a screen of this many pixels, drawn `scale` times as large.
  void beginFrame(glm::ivec2 screen, float dt, Vec2 scale = {1, 1});
  void paint(const std::vector<ui::DrawItem>& items);
  // The keys' focus around a widget's rect, over everything painted before it.
  void paintFocusRing(const ui::Rect& rect);
  // Renders everything painted since beginFrame.
  void endFrame();
  bool hasCyrillic() const { return cyrillic_; }  // known from the first frame on

 private:
  struct Layout {
    ImFont* font;
    float size;  // pixels
    std::vector<std::string_view> lines;
    bool brokeWord;  // a word was wider than the rect and had to be split
  };
  Layout layout(std::string_view text, float size, float width) const;
  void paintImage(ImDrawList& dl, const ui::DrawItem& item);
  void paintText(ImDrawList& dl, const ui::DrawItem& item);
  // Waits for the fonts baking since the painter was made, and uploads them.
  void takeFonts();

  TextureCache& textures_;
  std::unique_ptr<UiFontBake> bake_;
  std::vector<ImFont*> fonts_;  // one per baked size, smallest first; none until the first frame
  bool cyrillic_ = false;
  GLuint fontTexture_ = 0;
};

}  // namespace hp::render
