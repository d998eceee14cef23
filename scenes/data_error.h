#pragma once
// A broken data file: the message is one line, "file:line:column: what is wrong".
#include <stdexcept>
#include <string>

namespace hp {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace hp
