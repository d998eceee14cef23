#include "tests/app/desktop_harness.h"

#include <stb/stb_image.h>
#include <unistd.h>

#include <cmath>
#include <set>

#ifndef HP_WINDOW_PROBE
#define HP_WINDOW_PROBE ""  // a build without the desktop front end has no probe either
#endif

namespace hp::test {
namespace {

// The program's full path from PATH, or empty.
std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string full = dirs.substr(start, end - start) + "/" + program;
    if (::access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return {};
}

bool xvfbFailed(const ProcessResult& r) { return r.err.find("Xvfb failed to start") != std::string::npos; }

// Each test process searches for a free display from its own number, so parallel tests rarely meet.
std::vector<std::string> underXvfb(const std::string& xvfb, const std::string& program, std::vector<std::string> args) {
  std::vector<std::string> x{"-a", "-n", std::to_string(100 + ::getpid() % 4000), "-s", "-screen 0 1920x1080x24", program};
  x.insert(x.end(), args.begin(), args.end());
  return x;
}

const std::vector<std::string> kOffscreen{"SDL_VIDEODRIVER=offscreen", "DISPLAY="};

// Where this machine can give the game its GL window, asked once of a probe that is SDL alone, so
// that a failure of the game's own window code can never pass for a missing display.
struct Displays {
  std::string xvfb;  // xvfb-run, when a GL window opens under it
  bool offscreen = false;  // SDL's offscreen driver (EGL) gives one
  std::string why;   // the probe's last words when neither works
};

const Displays& displays() {
  static const Displays d = [] {
    Displays out;
    ProcessOptions opt;
    opt.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the probe asks a question; the GL stack's own leaks are no answer
    opt.timeout = std::chrono::seconds(30);
    if (std::string xvfb = findOnPath("xvfb-run"); !xvfb.empty()) {
      auto r = runProcess(xvfb, underXvfb(xvfb, HP_WINDOW_PROBE, {}), opt);
      if (r.exitCode == 0) out.xvfb = xvfb;
      else out.why = r.err;
    }
    opt.env.insert(opt.env.end(), kOffscreen.begin(), kOffscreen.end());
    auto r = runProcess(HP_WINDOW_PROBE, {}, opt);
    out.offscreen = r.exitCode == 0;
    if (!out.offscreen) out.why += r.err;
    return out;
  }();
  return d;
}

}  // namespace

float Picture::luminance(int x, int y) const {
  const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
  return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

float Picture::meanLuminance(int x0, int y0, int x1, int y1) const {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x, ++n) sum += luminance(x, y);
  return n ? float(sum / n) : 0;
}

int Picture::countLuminance(int x0, int y0, int x1, int y1, float lo, float hi) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      float l = luminance(x, y);
      n += l >= lo && l <= hi;
    }
  return n;
}

int Picture::distinctColours() const {
  std::set<unsigned> seen;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    seen.insert(unsigned(rgb[i] >> 3) << 10 | unsigned(rgb[i + 1] >> 3) << 5 | unsigned(rgb[i + 2] >> 3));
  return int(seen.size());
}

std::optional<Picture> loadPicture(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* px = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (!px) return std::nullopt;
  p.rgb.assign(px, px + std::size_t(p.width) * std::size_t(p.height) * 3);
  stbi_image_free(px);
  return p;
}

WindowedRun runWindowed(const std::filesystem::path& dataDir, std::vector<std::string> args,
                        std::chrono::milliseconds timeout) {
  args.insert(args.begin(), {"--data-dir", dataDir.string()});
  args = withLoopbackDate(std::move(args));
  ProcessOptions opt;
  opt.env = {"SDL_AUDIODRIVER=dummy"};
  opt.timeout = timeout;
  WindowedRun run;
  if (std::string_view(HP_WINDOW_PROBE).empty()) {
    run.skipReason = "hallpass was built without the desktop front end (HP_DESKTOP=OFF)";
    return run;
  }
  const Displays& d = displays();
  if (d.xvfb.empty() && !d.offscreen) {
    run.skipReason = "no window on this machine: neither Xvfb nor SDL's offscreen driver (EGL) gives a GL context: " + d.why;
    return run;
  }
  if (!d.xvfb.empty()) run.result = runProcess(d.xvfb, underXvfb(d.xvfb, gameBinary(), args), opt);
  // Only a display server that did not come up (parallel tests competing for numbers) moves the run off X.
  if (d.xvfb.empty() || (xvfbFailed(run.result) && d.offscreen)) {
    opt.env.insert(opt.env.end(), kOffscreen.begin(), kOffscreen.end());
    run.result = runProcess(gameBinary(), args, opt);
  }
  return run;
}

float canvasScale(int width, int height) {
  return std::exp2(0.5f * std::log2(float(width) / 1920) + 0.5f * std::log2(float(height) / 1080));
}

}  // namespace hp::test
