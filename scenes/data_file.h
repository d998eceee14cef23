#pragma once
// The files of the data folder: read whole, but only regular files of a sane size, and only where
// the data folder keeps them.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace hp {

// No data file of ours comes near this; a larger one is a mistake, or a device that never ends.
constexpr std::size_t kMaxDataFileBytes = std::size_t(4) << 20;

// The bytes of `file`, which the messages call `what` ("the level file"). A missing file, anything
// but a regular file (a directory, a FIFO, a device) and a file above kMaxDataFileBytes are a
// DataError "file:1:1: why".
std::string readDataFile(const std::filesystem::path& file, std::string_view what);

// Why `name`, a path written in a data file, does not stay inside the data folder `root` (an absolute
// path, a '..', a symbolic link that leads out); empty when it does. What it names is read with
// readDataFile, which refuses all but a regular file.
std::string dataPathRefusal(const std::filesystem::path& root, const std::string& name);

}  // namespace hp
