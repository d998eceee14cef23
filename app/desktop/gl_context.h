#pragma once
// What each of our windows asks SDL for before it is made: an OpenGL 3.3 core context, double
// buffered, with a 24-bit depth buffer. Header only, so the window probe of the tests and the bare
// window of the benchmarks ask exactly what the game asks without linking it.
#include <SDL.h>

namespace hp::app {

inline void requestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

}  // namespace hp::app
