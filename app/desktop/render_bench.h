#pragma once
// The --bench-render report: how long frames take to draw and swap, how much processor time they
// took, how long each scene took to load and how soon after the process started each was first drawn.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace hp::app {

class RenderBench {
 public:
  // A scene was loaded and made ready to draw, `seconds` after the swap before it; making what it
  // draws took the last `preparing` of them.
  void loaded(const std::string& scene, double seconds, double preparing);
  // A frame of `scene` was swapped, `seconds` after the swap or load before it; drawing it made
  // `made` meshes, figures and textures (nothing, when its scene's load made them all).
  void frame(const std::string& scene, double seconds, long made);
  // Per scene its first frame (when, how long, what it made) and load; frame times min / median / p99
  // / max in ms with the longest frame's scene and number, frames per second, processor time of
  // every thread, resident memory.
  void report(std::ostream& out, glm::ivec2 size) const;

 private:
  struct Longest {
    double seconds = -1;
    std::string scene;
    long number = 0;  // 1: the first frame after the scene's load
    void offer(double s, const std::string& in, long n) {
      if (s > seconds) *this = {s, in, n};
    }
  };
  struct Scene {
    std::string name;
    long frames = 0;  // over all its visits
    Longest longest;
    bool drawn = false;
    std::optional<double> drawnAfterStart;  // seconds after the process started, where the system says
    double load = 0, preparing = 0, firstFrame = 0;  // seconds, of its first visit
    long made = 0;                          // by its first frame
  };
  Scene& scene(const std::string& name);

  std::vector<double> frames_;
  std::vector<Scene> scenes_;  // in the order they were first loaded
  std::string current_;
  long frameInScene_ = 0;
  Longest longestFrame_, longestLoad_;
  long madeOnFirstFrames_ = 0, madeLater_ = 0;
  double cpuAtFirstLoad_ = -1;  // seconds of processor time of the whole process
  double wall_ = 0;             // seconds of frames and loads since the first load
};

}  // namespace hp::app
