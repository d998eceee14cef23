#pragma once
// Where the game's programs find the game's data files and keep what they write.
#include <filesystem>

namespace hp::os {

// The player's data directory: $XDG_DATA_HOME/hallpass, else ~/.local/share/hallpass.
std::filesystem::path defaultDataDir();
// Where things that can be made again are kept (painted pictures): inside a data directory named on
// the command line, else $XDG_CACHE_HOME/hallpass, else ~/.cache/hallpass.
std::filesystem::path cacheDirFor(const std::filesystem::path& namedDataDir);
// The game's data files: $HP_DATA_ROOT, else data/ or ../share/hallpass/data beside the running
// binary, else the source tree's.
std::filesystem::path findDataRoot(const char* argv0);

}  // namespace hp::os
