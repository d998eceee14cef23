#pragma once
// A broken data file: the message is one line, "file:line:column: what is wrong".
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace hp {

class DataError : public std::runtime_error {
 public:
  // The message quotes paths and values from the data files and the command line: whatever they hold,
  // it stays one line the terminal shows as text, and short enough to read.
  explicit DataError(const std::string& what) : std::runtime_error(outsideText(what, kMaxMessageBytes)) {}

 private:
  static constexpr std::size_t kMaxMessageBytes = 4096;
};

}  // namespace hp
