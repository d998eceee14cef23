#pragma once
// The --bench-render report: how long frames take to draw and swap, how much processor time they
// took, and how fast the first one came.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace hp::app {

class RenderBench {
 public:
  // The first swap: the frames are counted from here.
  void firstSwap();
  // Every swap after the first: seconds since the previous one.
  void frame(double seconds) { frames_.push_back(seconds); }
  // The first drawn frame of each scene, seconds after the program started (the first is the cold start).
  void sceneDrawn(const std::string& scene, double secondsSinceProgramStart);
  // Frame times min / median / p99 / max in ms, frames per second, processor time of every thread
  // over those frames, resident memory, cold starts.
  void report(std::ostream& out, glm::ivec2 size) const;

 private:
  std::vector<double> frames_;
  double cpuAtFirstSwap_ = 0;  // seconds of processor time of the whole process
  std::vector<std::pair<std::string, double>> firstDrawn_;
};

}  // namespace hp::app
