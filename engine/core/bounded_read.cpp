#include "engine/core/bounded_read.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hp {
namespace {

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

BoundedRead refused(ReadRefusal why) { return {{}, why}; }

}  // namespace

BoundedRead readBoundedFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Looked at before it is opened, so a device is never opened at all; non-blocking, so a FIFO put
  // in between cannot hold us up; looked at again once open, as that is what is read.
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return refused(errno == ENOENT || errno == ENOTDIR ? ReadRefusal::Missing : ReadRefusal::CannotOpen);
  if (!S_ISREG(st.st_mode)) return refused(ReadRefusal::NotRegular);
  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return refused(ReadRefusal::CannotOpen);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused(ReadRefusal::NotRegular);
  if (std::size_t(st.st_size) > maxBytes) return refused(ReadRefusal::TooLarge);
  // The cap holds while reading too: a file that grows under us is refused once it passes it.
  BoundedRead out;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refused(ReadRefusal::CannotRead);
    if (n == 0) break;
    out.bytes.append(chunk, std::size_t(n));
    if (out.bytes.size() > maxBytes) return refused(ReadRefusal::TooLarge);
  }
  return out;
}

}  // namespace hp
