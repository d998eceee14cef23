#include "scenes/data_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scenes/data_error.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
  throw DataError(file.string() + ":1:1: " + why);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string readDataFile(const fs::path& file, std::string_view what) {
  const std::string name(what);
  const std::string tooLarge = name + " is larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
  // Looked at before it is opened, so a device is never opened at all; non-blocking, so a FIFO put
  // in between cannot hold the game up; looked at again once open, as that is what is read.
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) refuse(file, "cannot open " + name);
  if (!S_ISREG(st.st_mode)) refuse(file, name + " is not a regular file");
  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) refuse(file, "cannot open " + name);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) refuse(file, name + " is not a regular file");
  if (std::size_t(st.st_size) > kMaxDataFileBytes) refuse(file, tooLarge);
  // The cap holds while reading too: a file that grows under us is refused once it passes it.
  std::string text;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(file, "cannot read " + name);
    if (n == 0) break;
    text.append(chunk, std::size_t(n));
    if (text.size() > kMaxDataFileBytes) refuse(file, tooLarge);
  }
  return text;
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
  auto rest = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  if (rest.first != base.end()) return "leads out of the data folder through a symbolic link";
  return {};
}

}  // namespace hp
