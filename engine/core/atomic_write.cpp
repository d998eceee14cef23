#include "engine/core/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace hp {
namespace {

bool writeAll(int fd, std::span<const unsigned char> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

bool writeAtomically(const std::filesystem::path& file, std::span<const unsigned char> bytes, std::string& error,
                     bool durable) {
  // Two threads may write the same file at once (a picture painted ahead and asked for): each has a
  // temporary of its own, and the last rename wins with a whole file.
  static std::atomic<unsigned> serial = 0;
  std::filesystem::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  bool written = fd >= 0 && writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (written && ::rename(temp.c_str(), file.c_str()) == 0) return true;
  error = "cannot write " + file.string() + ": " + std::strerror(errno);
  if (fd >= 0) ::unlink(temp.c_str());
  return false;
}

}  // namespace hp
