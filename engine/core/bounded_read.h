#pragma once
// Reading a whole file that comes from outside the program (data, pictures) without trusting it:
// only a regular file, never more than a cap, and never waiting on a FIFO or a device.
#include <cstddef>
#include <filesystem>
#include <string>

namespace hp {

enum class ReadRefusal { None, Missing, CannotOpen, NotRegular, TooLarge, CannotRead };

struct BoundedRead {
  std::string bytes;
  ReadRefusal refusal = ReadRefusal::None;
  explicit operator bool() const { return refusal == ReadRefusal::None; }
};

// The bytes of `file` when it is a regular file of at most `maxBytes`, else the refusal and no bytes.
BoundedRead readBoundedFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace hp
