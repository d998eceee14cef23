#pragma once
// The --bench-render report: how long frames take to draw and swap, and how fast the first one came.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace hp::app {

class RenderBench {
 public:
  // Every swap after the first: seconds since the previous one.
  void frame(double seconds) { frames_.push_back(seconds); }
  // The first drawn frame of each scene, seconds after the program started (the first is the cold start).
  void sceneDrawn(const std::string& scene, double secondsSinceProgramStart);
  // Frame times min / median / p99 / max in ms, frames per second, resident memory, cold starts.
  void report(std::ostream& out, glm::ivec2 size) const;

 private:
  std::vector<double> frames_;
  std::vector<std::pair<std::string, double>> firstDrawn_;
};

}  // namespace hp::app
