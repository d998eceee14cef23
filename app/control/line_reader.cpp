/*
 * Cuts a stream of bytes into lines: `next` takes text from the buffer up to a newline and calls
 * `fill` for another chunk only when the buffer is used up, which is why `fill` may overwrite it.
 */
#include "app/control/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace hp::app::control {

LineReader::Result LineReader::next(std::string& line, const std::function<bool()>& stop) {
  line.clear();
  bool any = false, tooLong = false;
  for (;;) {
    if (pos_ == buffer_.size() && !fill(stop)) {
      if (!any) return Result::End;
      break;
    }
    any = true;
    std::size_t nl = buffer_.find('\n', pos_);
    std::size_t end = nl == std::string::npos ? buffer_.size() : nl;
    if (!tooLong) line.append(buffer_, pos_, end - pos_);
    // The flag stays set until the newline, so the rest of the line is read and dropped and the
    // next call starts on a fresh one.
    if (line.size() > kMaxLine) {
      tooLong = true;
      line.clear();
    }
    pos_ = nl == std::string::npos ? end : nl + 1;
    if (nl != std::string::npos) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return tooLong ? Result::TooLong : Result::Line;
}

bool LineReader::fill(const std::function<bool()>& stop) {
  char chunk[4096];
  for (;;) {
    if (stop && stop()) return false;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 100);  // a tenth of a second between looks at `stop`
    if (ready < 0 && errno != EINTR) return false;
    // A timeout or an interrupted wait goes round again, past the look at `stop`.
    if (ready <= 0) continue;
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    buffer_.assign(chunk, std::size_t(n));
    pos_ = 0;
    return true;
  }
}

}  // namespace hp::app::control
