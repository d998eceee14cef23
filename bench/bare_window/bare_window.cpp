// The floor a window costs on this machine: an SDL2 window with an OpenGL 3.3 core context that only
// clears and swaps, as fast as it can, for --seconds (default 3). Prints what --bench-render prints
// for the game, so bench/desktop_vs_bare can set the two side by side.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/gl_context.h"
#include "app/desktop/process_age.h"

namespace {

long peakRssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  hp::app::requestGlContext();
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  using Clock = std::chrono::steady_clock;
  std::vector<double> frames;
  auto last = Clock::now(), end = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (bool quit = false; !quit && last < end;) {
    for (SDL_Event e; SDL_PollEvent(&e);) quit |= e.type == SDL_QUIT;
    glClearColor(0.63f, 0.72f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    auto now = Clock::now();
    if (frames.empty() && !quit) std::printf("first frame: %.0f ms after the process started\n", hp::app::processAgeSeconds().value_or(NAN) * 1000);
    frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  if (frames.size() < 2) {
    std::fprintf(stderr, "bare_window: no frame after the first\n");
    return 1;
  }
  std::sort(frames.begin() + 1, frames.end());  // the first is the start-up
  std::size_t p99 = std::size_t(std::ceil(0.99 * double(frames.size() - 1)));
  std::printf("frame time ms: p99 %.2f over %zu frames\n", frames[std::min(p99, frames.size() - 1)], frames.size() - 1);
  std::printf("memory: peak %ld MB\n", peakRssKb() / 1024);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
