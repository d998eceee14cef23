#pragma once
// The developer overlay (F3): frames per second, a graph of recent frame times, and what the
// renderer drew. Drawn with ImGui into the UI painter's frame, over everything else.
#include <array>
#include <string>

#include "engine/render/scene_renderer.h"

namespace hp::render {

class DevOverlay {
 public:
  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  // Every frame, shown or not, so the graph is full when it opens.
  void record(float frameSeconds);
  void draw(const DrawStats& stats, const std::string& sceneName) const;

 private:
  static constexpr std::size_t kHistory = 240;  // frames in the graph
  std::array<float, kHistory> ms_{};
  std::size_t next_ = 0, count_ = 0;
  bool shown_ = false;
};

}  // namespace hp::render
