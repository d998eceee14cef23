#include "engine/core/file_aside.h"

#include <algorithm>
#include <ctime>
#include <fstream>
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
  return std::any_of(std::begin(kCompanions), std::end(kCompanions),
                     [&](const char* suffix) { return fs::exists(fs::symlink_status(base + suffix, ec)); });
}

}  // namespace

bool looksLikeSqlite(const fs::path& file) {
  static constexpr std::string_view kMagic("SQLite format 3\0", 16);
  std::error_code ec;
  if (fs::file_size(file, ec) == 0 || ec) return true;
  std::string head(kMagic.size(), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(head.data(), std::streamsize(head.size()));
  return head == kMagic;
}

std::string moveAside(const fs::path& file, std::string& error) {
  std::string base = file.string() + ".corrupt-" + timestamp();
  std::string target = base;
  for (int n = 2; anyExists(target); ++n) target = base + "-" + std::to_string(n);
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

}  // namespace hp
