/*
 * Collects what a run's loads and frames cost and prints it as a text report. loaded() is called
 * after each scene load and frame() after each picture; report() reads what they gathered. A load
 * restarts the frame number, which decides whether things made while drawing count towards a first
 * frame or a later one. Processor time and wall time both run from the end of the first load, so
 * their ratio covers one span.
 */
#include "app/desktop/render_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <numeric>
#include <utility>
#include <string>

#include "app/desktop/process_age.h"
#include "engine/render/gl.h"

namespace hp::app {
namespace {

// kB of a field of /proc/self/status ("VmRSS", "VmHWM"); 0 when the system has no such file.
long statusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  // The colon makes the whole field name match. stol skips the blanks before the number and stops
  // at the unit after it.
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

std::string fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string ms(double seconds) { return fixed(seconds * 1000) + " ms"; }

}  // namespace

RenderBench::Scene& RenderBench::scene(const std::string& name) {
  for (Scene& s : scenes_)
    if (s.name == name) return s;
  Scene s;
  s.name = name;
  return scenes_.emplace_back(std::move(s));
}

void RenderBench::loaded(const std::string& name, double seconds, double preparing) {
  // The first load only sets the processor time baseline. Its seconds stay out of wall_, because
  // the work they cost was done before that baseline.
  if (cpuAtFirstLoad_ < 0) cpuAtFirstLoad_ = processCpuSeconds();
  else wall_ += seconds;
  Scene& s = scene(name);
  // Once a scene has been drawn, loading it again leaves its cold start figures alone.
  if (!s.drawn) s.load = seconds, s.preparing = preparing;
  longestLoad_.offer(seconds, name, 0);
  current_ = name;
  frameInScene_ = 0;
}

void RenderBench::frame(const std::string& name, double seconds, long made) {
  wall_ += seconds;
  frames_.push_back(seconds);
  // The number is raised here, before the lines below use it: the first frame after a load is 1.
  longestFrame_.offer(seconds, name, ++frameInScene_);
  (frameInScene_ == 1 ? madeOnFirstFrames_ : madeLater_) += made;
  Scene& s = scene(name);
  ++s.frames;
  s.longest.offer(seconds, name, frameInScene_);
  // What follows is recorded once per scene, on the first frame it ever draws.
  if (s.drawn) return;
  s.drawn = true;
  s.drawnAfterStart = processAgeSeconds();
  s.firstFrame = seconds;
  s.made = made;
}

void RenderBench::report(std::ostream& out, glm::ivec2 size) const {
  // glGetString needs a current GL context, so the report has to be made while the window's
  // context is still there.
  out << "bench-render: " << size.x << "x" << size.y << ", " << reinterpret_cast<const char*>(glGetString(GL_RENDERER))
      << "\n";
  for (const Scene& s : scenes_) {
    // A scene left before its first frame has no cold start to tell.
    if (!s.drawn) continue;
    out << "cold start to the first frame of '" << s.name << "': "
        << (s.drawnAfterStart ? std::to_string(std::lround(*s.drawnAfterStart * 1000)) + " ms" : "unknown")
        << " after the process started; its load " << ms(s.load) << " (" << ms(s.preparing)
        << " of it making what it draws), that frame " << ms(s.firstFrame) << ", "
        << s.made << " made while drawing it\n";
  }
  for (const Scene& s : scenes_)
    if (s.frames > 0)
      out << "frames of '" << s.name << "': " << s.frames << ", longest " << ms(s.longest.seconds) << " (frame "
          << s.longest.number << ")\n";
  // Returning here keeps the percentiles and the division by the total from meeting an empty list.
  if (frames_.empty()) {
    out << "frames: none\n";
    return;
  }
  std::vector<double> sorted(frames_);
  std::sort(sorted.begin(), sorted.end());
  // Loads are not in this sum: 120 frames totalling 2 s are 60 per second, however long the loads
  // between them took.
  double total = std::accumulate(sorted.begin(), sorted.end(), 0.0);
  out << "frames: " << sorted.size() << " in " << fixed(total) << " s, " << fixed(double(sorted.size()) / total)
      << " per second\n";
  out << "frame time ms: min " << fixed(sorted.front() * 1000) << ", median " << fixed(percentile(sorted, 0.5) * 1000)
      << ", p99 " << fixed(percentile(sorted, 0.99) * 1000) << ", max " << fixed(sorted.back() * 1000) << "\n";
  out << "longest frame: " << ms(longestFrame_.seconds) << ", frame " << longestFrame_.number << " of '"
      << longestFrame_.scene << "' (frames count from 1 after each load)\n";
  out << "longest scene load: " << ms(longestLoad_.seconds) << ", '" << longestLoad_.scene
      << "' (from the swap before it until it is ready to draw; not in the frame times)\n";
  out << "made while drawing (meshes, figures, textures): " << madeOnFirstFrames_ << " on a scene's first frame, "
      << madeLater_ << " on later frames\n";
  double cpu = processCpuSeconds() - cpuAtFirstLoad_;
  // The processor time adds up all threads, so the share can pass one core: 3 s of it over 2 s of
  // wall time prints 1.50.
  out << "cpu: " << fixed(cpu) << " s over those frames, " << fixed(cpu / wall_) << " of a core (scene loads included)\n";
  // Whole megabytes, rounded down: 2047 kB prints as 1.
  out << "memory: rss " << statusKb("VmRSS") / 1024 << " MB, peak " << statusKb("VmHWM") / 1024 << " MB\n";
}

}  // namespace hp::app
