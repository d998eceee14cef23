/*
 * Picks the folders for saved data, cache and the game's own data, trying environment variables
 * before fixed places; a variable set to nothing counts as unset, and no folder is created here.
 */
#include "platform/os/data_paths.h"

#include <cstdlib>

namespace hp::os {

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hallpass";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/hallpass";
  return std::filesystem::current_path() / "hallpass-data";
}

std::filesystem::path cacheDirFor(const std::filesystem::path& namedDataDir) {
  if (!namedDataDir.empty()) return namedDataDir / "cache";
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hallpass";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache/hallpass";
  // Without a usable HOME, this lands under XDG_DATA_HOME or else the current directory.
  return defaultDataDir() / "cache";
}

std::filesystem::path findDataRoot(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Returned as given, with no check that it exists.
  if (const char* env = std::getenv("HP_DATA_ROOT"); env && *env) return env;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  // For a binary in /usr/bin these are /usr/bin/data and /usr/share/hallpass/data.
  for (fs::path p : {exe.parent_path() / "data", exe.parent_path() / "../share/hallpass/data"})
    if (fs::is_directory(p, ec)) return fs::canonical(p, ec);
  return fs::path(HP_SOURCE_DIR) / "data";
}

}  // namespace hp::os
