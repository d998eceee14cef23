#pragma once
// Writing a whole file so that a reader, or a crash, never meets half of it.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace hp {

// The bytes go to a file beside `file` and are renamed over it once written: a link put there
// meanwhile is replaced, never written through. `durable` waits for the disk first (a cache, which
// can be made again, does without). False with one line in `error` when the file was not written.
bool writeAtomically(const std::filesystem::path& file, std::span<const unsigned char> bytes, std::string& error,
                     bool durable = true);
inline bool writeAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  return writeAtomically(file, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, error);
}

}  // namespace hp
