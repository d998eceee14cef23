/*
 * Finds the front end's shared library, loads it and hands back its function table once the build
 * ids agree. Every failure gives null with the reason in the error string.
 */
#include "app/desktop_module.h"

#ifdef HP_DESKTOP
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "engine/replay/build_id.h"

namespace hp::app {
namespace {

// Where the module may be, nearest first.
std::vector<std::filesystem::path> modulePlaces() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
  return {dir / HP_DESKTOP_MODULE, (dir / ".." / HP_MODULE_DIR / HP_DESKTOP_MODULE).lexically_normal()};
}

const DesktopModule* open(const std::filesystem::path& path, std::string& error) {
  // Every symbol is bound now, so a module the binary cannot serve fails here, not at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<decltype(&hallpass_desktop_module)>(dlsym(handle, "hallpass_desktop_module"));
  if (!entry) {
    error = path.string() + " is not the game's desktop module";
    return nullptr;
  }
  const DesktopModule* module = entry();
  // The table passes C++ types between two binaries, so their layouts must match; only equal build
  // ids are accepted.
  if (std::strcmp(module->buildId, replay::buildId()) != 0) {
    error = path.string() + " is of build " + module->buildId + ", this binary of " + replay::buildId();
    return nullptr;
  }
  return module;
}

}  // namespace

const DesktopModule* openDesktopModule(std::string& error) {
  const auto places = modulePlaces();
  for (const auto& path : places) {
    std::error_code ec;
    // The first file that exists decides: if it fails to load or is of another build, the second
    // place is not tried.
    if (std::filesystem::exists(path, ec)) return open(path, error);
  }
  error = "no desktop module at " + places[0].string() + " or " + places[1].string();
  return nullptr;
}

}  // namespace hp::app
#endif
