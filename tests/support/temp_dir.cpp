/*
 * Creates a uniquely named directory and deletes its whole tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hp::test {

TempDir::TempDir() {
  // mkdtemp overwrites the Xs in place with the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "hallpass-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // With ec, a failed removal is reported there instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace hp::test
