/*
 * Reads data files whole and turns each way a read can be refused into a DataError with its
 * reason. The check of a path written in a data file returns its reason as text instead of
 * throwing, which leaves the caller to say where the name stood.
 */
#include "scenes/data_file.h"

#include <algorithm>

#include "engine/core/bounded_read.h"
#include "scenes/data_error.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
  throw DataError(file.string() + ":1:1: " + why);
}

}  // namespace

std::string readDataFile(const fs::path& file, std::string_view what) {
  const std::string name(what);
  BoundedRead r = readBoundedFile(file, kMaxDataFileBytes);
  switch (r.refusal) {
    case ReadRefusal::None: return std::move(r.bytes);
    case ReadRefusal::Missing:
    case ReadRefusal::CannotOpen: refuse(file, "cannot open " + name);
    case ReadRefusal::NotRegular: refuse(file, name + " is not a regular file");
    case ReadRefusal::TooLarge: refuse(file, name + " is larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB");
    case ReadRefusal::CannotRead: refuse(file, "cannot read " + name);
  }
  refuse(file, "cannot read " + name);
}

std::string dataPathRefusal(const fs::path& root, const std::string& name) {
  const fs::path p(name);
  if (name.empty()) return "names no file";
  if (p.has_root_path()) return "must be a path inside the data folder, not an absolute one";
  if (std::find(p.begin(), p.end(), "..") != p.end()) return "must not climb out of the data folder with '..'";
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(root, ec);
  const fs::path target = ec ? fs::path() : fs::weakly_canonical(root / p, ec);
  if (ec) return "cannot be resolved inside the data folder";
  // Compares whole path components: with base /srv/data, the target /srv/data/a.toml passes, while
  // /srv/data2/a.toml differs at the second component and is refused.
  auto rest = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  if (rest.first != base.end()) return "leads out of the data folder through a symbolic link";
  return {};
}

}  // namespace hp
