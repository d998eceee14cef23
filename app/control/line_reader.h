#pragma once
// Lines from a file descriptor (stdin or a script), waiting for input without blocking a stop:
// Ctrl-C during a quiet control session still ends the run.
#include <cstddef>
#include <functional>
#include <string>

namespace hp::app::control {

class LineReader {
 public:
  enum class Result { Line, TooLong, End };
  static constexpr std::size_t kMaxLine = 1 << 20;  // longer lines are skipped whole and reported

  explicit LineReader(int fd) : fd_(fd) {}
  // The next line without its "\n" or "\r\n"; a last line without an end still counts.
  Result next(std::string& line, const std::function<bool()>& stop);

 private:
  bool fill(const std::function<bool()>& stop);

  int fd_;
  std::string buffer_;
  std::size_t pos_ = 0;
};

}  // namespace hp::app::control
