#include "tests/app/desktop_harness.h"

#include <stb/stb_image.h>
#include <unistd.h>

#include <cmath>
#include <set>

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

bool noWindow(const ProcessResult& r) {
  return r.err.find("no window could be opened") != std::string::npos ||
         r.err.find("Xvfb failed to start") != std::string::npos;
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

WindowedRun runWindowed(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--data-dir", dataDir.string()});
  ProcessOptions opt;
  opt.env = {"SDL_AUDIODRIVER=dummy"};
  WindowedRun run;
  const std::string xvfb = findOnPath("xvfb-run");
  if (!xvfb.empty()) {
    // Each test process searches for a free display from its own number, so parallel tests rarely meet.
    std::vector<std::string> x{"-a", "-n", std::to_string(100 + ::getpid() % 4000), "-s", "-screen 0 1920x1080x24",
                               gameBinary()};
    x.insert(x.end(), args.begin(), args.end());
    run.result = runProcess(xvfb, x, opt);
  }
  if (xvfb.empty() || noWindow(run.result)) {
    opt.env.push_back("SDL_VIDEODRIVER=offscreen");
    opt.env.push_back("DISPLAY=");
    run.result = runProcess(gameBinary(), args, opt);
  }
  if (run.result.err.find("this build has no desktop front end") != std::string::npos)
    run.skipReason = "hallpass was built without the desktop front end (HP_DESKTOP=OFF)";
  else if (noWindow(run.result))
    run.skipReason = "no window on this machine: neither Xvfb nor SDL's offscreen driver (EGL) works";
  return run;
}

float canvasScale(int width, int height) {
  return std::exp2(0.5f * std::log2(float(width) / 1920) + 0.5f * std::log2(float(height) / 1080));
}

}  // namespace hp::test
