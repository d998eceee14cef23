#pragma once
// The developer overlay (F3): frames per second, a graph of recent frame times, and what the
// renderer drew. Drawn with ImGui into the UI painter's frame, over everything else but clear of the
// widgets when the screen has room for that; it never takes the pointer.
#include <array>
#include <string>

#include <vector>

#include "engine/render/scene_renderer.h"
#include "engine/ui/rect.h"

namespace hp::render {

class DevOverlay {
 public:
  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  // Every frame, shown or not, so the graph is full when it opens.
  void record(float frameSeconds);
  // In a corner (or the middle of an edge) of the screen that hides none of `keepClear`, the
  // widgets the player can use, where there is one.
  void draw(const DrawStats& stats, const std::string& sceneName, Vec2 screen, const std::vector<ui::Rect>& keepClear);

 private:
  static constexpr std::size_t kHistory = 240;  // frames in the graph
  std::array<float, kHistory> ms_{};
  std::size_t next_ = 0, count_ = 0;
  bool shown_ = false;
  Vec2 size_{380, 180};  // the window's size when last drawn (it sizes itself to its content)
};

}  // namespace hp::render
