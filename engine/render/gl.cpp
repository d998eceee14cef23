/*
 * Looks up the listed functions by name and fills their global pointers, going on after a miss but
 * reporting just the first missing name.
 */
#include "engine/render/gl.h"

namespace hp::gl {

std::string load(void* (*lookup)(const char*)) {
  std::string missing;
  auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
    if (!fn && missing.empty()) missing = name;
  };
#define HP_GL_LOAD(type, name) find(name, #name);
  HP_GL_FUNCTIONS(HP_GL_LOAD)
#undef HP_GL_LOAD
  return missing;
}

}  // namespace hp::gl
