#pragma once
// The --bench-render report: how long frames take to draw and swap, and how fast the first one came.
#include <ostream>
#include <vector>

#include "engine/core/math.h"

namespace hp::app {

class RenderBench {
 public:
  void firstFrame(double secondsSinceProgramStart) { coldStart_ = secondsSinceProgramStart; }
  void frame(double seconds) { frames_.push_back(seconds); }
  // Frame times min / median / p99 / max in ms, frames per second, resident memory, cold start.
  void report(std::ostream& out, glm::ivec2 size) const;

 private:
  std::vector<double> frames_;
  double coldStart_ = 0;
};

}  // namespace hp::app
