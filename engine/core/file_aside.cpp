/*
 * Sets store files aside under a free, timestamped name. Both public functions get a target from
 * freeName, rename or copy to it and return that name. On failure they return an empty string with
 * the reason in `error`, which success leaves untouched.
 */
#include "engine/core/file_aside.h"

#include <algorithm>
#include <ctime>
#include <string_view>

namespace hp {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanions[] = {"", "-wal", "-shm"};

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool anyExists(const std::string& base) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as taken.
  return std::any_of(std::begin(kCompanions), std::end(kCompanions),
                     [&](const char* suffix) { return fs::exists(fs::symlink_status(base + suffix, ec)); });
}

// A name for `file` set aside now that neither it nor its -wal/-shm companions are taken.
std::string freeName(const fs::path& file) {
  std::string base = file.string() + ".corrupt-" + timestamp();
  std::string target = base;
  // With the base and -2 both taken, n reaches 3 and the name ends in -3.
  for (int n = 2; anyExists(target); ++n) target = base + "-" + std::to_string(n);
  return target;
}

}  // namespace

std::string moveAside(const fs::path& file, std::string& error) {
  std::string target = freeName(file);
  for (const char* suffix : kCompanions) {
    std::string from = file.string() + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target + suffix, ec);
    if (ec) {
      error = "cannot rename " + from + ": " + ec.message();
      return {};
    }
  }
  return target;
}

std::string copyAside(const fs::path& file, std::string& error) {
  std::string target = freeName(file);
  std::error_code ec;
  // Without copy options an existing target is an error, not an overwrite.
  fs::copy_file(file, target, ec);
  if (!ec) return target;
  error = "cannot copy " + file.string() + " to " + target + ": " + ec.message();
  return {};
}

}  // namespace hp
