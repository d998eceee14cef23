#include "app/desktop/render_bench.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ctime>
#include <numeric>
#include <string>

namespace hp::app {
namespace {

// kB of a field of /proc/self/status ("VmRSS", "VmHWM"); 0 when the system has no such file.
long statusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

double percentile(std::vector<double> sorted, double p) {
  std::size_t i = std::size_t(std::ceil(p * double(sorted.size()))) - 1;
  return sorted[std::min(i, sorted.size() - 1)];
}

// Processor time of all the process's threads (the GL driver draws on threads of its own).
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

void RenderBench::firstSwap() { cpuAtFirstSwap_ = processCpuSeconds(); }

void RenderBench::sceneDrawn(const std::string& scene, double secondsSinceProgramStart) {
  for (auto& [name, seconds] : firstDrawn_)
    if (name == scene) return;
  firstDrawn_.emplace_back(scene, secondsSinceProgramStart);
}

void RenderBench::report(std::ostream& out, glm::ivec2 size) const {
  out << "bench-render: " << size.x << "x" << size.y << ", " << reinterpret_cast<const char*>(glGetString(GL_RENDERER))
      << "\n";
  for (auto& [scene, seconds] : firstDrawn_)
    out << "cold start to the first frame of '" << scene << "': " << std::lround(seconds * 1000) << " ms\n";
  if (frames_.empty()) {
    out << "frames: none after the first\n";
    return;
  }
  std::vector<double> ms(frames_.size());
  std::transform(frames_.begin(), frames_.end(), ms.begin(), [](double s) { return s * 1000; });
  std::sort(ms.begin(), ms.end());
  double total = std::accumulate(ms.begin(), ms.end(), 0.0);
  auto fixed = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::string(buf);
  };
  out << "frames: " << ms.size() << " in " << fixed(total / 1000) << " s, " << fixed(1000 * double(ms.size()) / total)
      << " per second\n";
  out << "frame time ms: min " << fixed(ms.front()) << ", median " << fixed(percentile(ms, 0.5)) << ", p99 "
      << fixed(percentile(ms, 0.99)) << ", max " << fixed(ms.back()) << "\n";
  double cpu = processCpuSeconds() - cpuAtFirstSwap_;
  out << "cpu: " << fixed(cpu) << " s over those frames, " << fixed(cpu * 1000 / total) << " of a core\n";
  out << "memory: rss " << statusKb("VmRSS") / 1024 << " MB, peak " << statusKb("VmHWM") / 1024 << " MB\n";
}

}  // namespace hp::app
