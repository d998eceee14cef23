/*
 * Keeps recent frame times in a ring and, when shown, prints their mean and worst with a graph,
 * the scene's name and the renderer's counts. record fills the ring that draw reads, so draw shows
 * nothing until a frame is recorded. The window's measured size is kept to place it in the next
 * draw.
 */
#include "engine/render/dev_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <numeric>

#include "engine/ui/clear_spot.h"

namespace hp::render {

void DevOverlay::record(float frameSeconds) {
  ms_[next_] = frameSeconds * 1000;
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

void DevOverlay::draw(const DrawStats& stats, const std::string& sceneName, Vec2 screen,
                      const std::vector<ui::Rect>& keepClear) {
  // Without a recorded frame there is no worst to take, and the mean would divide by zero.
  if (!shown_ || count_ == 0) return;
  // Until the ring wraps, the first count_ slots are the filled ones; afterwards that is the whole
  // array.
  float sum = std::accumulate(ms_.begin(), ms_.begin() + long(count_), 0.0f);
  float worst = *std::max_element(ms_.begin(), ms_.begin() + long(count_));
  float mean = sum / float(count_);
  Vec2 at = ui::clearSpot(size_, screen, keepClear);
  ImGui::SetNextWindowPos(ImVec2(at.x, at.y), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.72f);
  ImGui::Begin("Developer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::Text("%.0f FPS   %.2f ms mean   %.2f ms worst", mean > 0 ? 1000 / mean : 0, mean, worst);
  // The ring starts at next_ once it is full: that is the oldest frame.
  ImGui::PlotLines("##frames", ms_.data(), int(count_), count_ == kHistory ? int(next_) : 0, "frame time (ms)", 0,
                   std::max(33.4f, worst), ImVec2(360, 90));
  ImGui::Text("scene %s", sceneName.c_str());
  ImGui::Text("meshes %d  figures %d  sprites %d  shadows %d%s", stats.meshes, stats.figures, stats.sprites,
              stats.shadows, stats.vignette ? "  vignette" : "");
  // Read before End, while this window is still ImGui's current one.
  size_ = {ImGui::GetWindowSize().x, ImGui::GetWindowSize().y};
  ImGui::End();
}

}  // namespace hp::render
