#pragma once
// Reading the game's TOML data files: every value with its type and its range, every error one line
// naming the file, the line and the column.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <toml++/toml.h>

#include "scenes/data_error.h"

namespace hp {

// One TOML data file. Values are named by dotted paths, list items by index ("date.url",
// "delays.easy[2]"). A missing value is a DataError "file:1:1: missing value 'path'"; a value of
// the wrong type or outside its range is one at the value's own line and column.
class DataReader {
 public:
  // Reads and parses `file` (a regular file under the data file size cap).
  explicit DataReader(const std::filesystem::path& file);

  const std::filesystem::path& file() const { return file_; }
  const toml::table& table() const { return t_; }

  std::string text(std::string_view path) const;
  bool flag(std::string_view path) const;
  std::vector<bool> flags(std::string_view path) const;
  // Inclusive ranges; NaN and the infinities are never in one.
  double number(std::string_view path, double min, double max) const;
  std::int64_t integer(std::string_view path, std::int64_t min, std::int64_t max) const;
  std::vector<double> numbers(std::string_view path, std::size_t count, double min, double max) const;
  // Requires a list of `count` items, which the message calls `items` ("numbers").
  void requireList(std::string_view path, std::size_t count, std::string_view items) const;
  // The path of a file inside the data folder `root`, as written at `path`.
  std::string dataPath(std::string_view path, const std::filesystem::path& root) const;

  // A DataError "file:line:column: 'path' what" at the value at `path`.
  [[noreturn]] void fail(std::string_view path, const std::string& what) const;

 private:
  toml::node_view<const toml::node> require(std::string_view path) const;
  template <class T>
  T typed(std::string_view path, const char* wrongType) const;
  template <class T>
  void checkRange(std::string_view path, T v, T min, T max) const;

  std::filesystem::path file_;
  toml::table t_;
};

}  // namespace hp
