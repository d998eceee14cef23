#pragma once
// Writing a whole file so that a reader (or a crash) never meets half of it.
#include <filesystem>
#include <string>
#include <string_view>

namespace hp {

// The bytes go to a file beside `file` and are renamed over it once on disk, so a link put there
// meanwhile is replaced, never written through. False with `error` set when it could not be done
// (then nothing is left behind).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace hp
