// Asks SDL for what the game's window needs, and nothing of the game: a window with an OpenGL 3.3
// core context. Exit 0 when it can be had on this display (or SDL_VIDEODRIVER), else 1 with SDL's
// reason. The desktop tests skip only where this fails.
#include <SDL.h>

#include <cstdio>

#include "app/desktop/gl_context.h"

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window probe: %s\n", SDL_GetError());
    return 1;
  }
  hp::app::requestGlContext();
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) std::fprintf(stderr, "window probe: %s\n", SDL_GetError());
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return context ? 0 : 1;
}
