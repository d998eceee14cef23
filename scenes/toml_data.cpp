/*
 * Parses a whole TOML file once, then answers typed and range-checked questions about it. A getter
 * finds its node with require, converts it with typed and, for numbers, passes it through
 * checkRange; a wrong type or range ends in fail, which adds the position. Callers thus get a
 * usable value or a DataError, never a silent default.
 */
#include "scenes/toml_data.h"

#include <iomanip>
#include <sstream>

#include "scenes/data_file.h"

namespace hp {
namespace {

toml::table parse(const std::filesystem::path& file) {
  const std::string text = readDataFile(file, "the data file");
  try {
    return toml::parse(text, file.string());
  } catch (const toml::parse_error& e) {
    // The parser's own exception is turned into a DataError, so callers have one error type to
    // catch and one message form to show.
    std::ostringstream out;
    out << file.string() << ':' << e.source().begin.line << ':' << e.source().begin.column << ": " << e.description();
    throw DataError(out.str());
  }
}

}  // namespace

DataReader::DataReader(const std::filesystem::path& file) : file_(file), t_(parse(file)) {}

toml::node_view<const toml::node> DataReader::require(std::string_view path) const {
  auto node = t_.at_path(path);
  // A missing value has no position of its own, hence the fixed 1:1.
  if (!node) throw DataError(file_.string() + ":1:1: missing value '" + std::string(path) + "'");
  return node;
}

void DataReader::fail(std::string_view path, const std::string& what) const {
  // Goes through require, so a path that does not exist raises the missing-value error here
  // instead of dereferencing a null node.
  auto where = require(path).node()->source().begin;
  std::ostringstream out;
  out << file_.string() << ':' << where.line << ':' << where.column << ": '" << path << "' " << what;
  throw DataError(out.str());
}

template <class T>
T DataReader::typed(std::string_view path, const char* wrongType) const {
  auto node = require(path);
  // Whole numbers are exactly that: 2.0 is not one, while 2 is a fine number.
  std::optional<T> v;
  if constexpr (std::is_same_v<T, std::int64_t>) v = node.value_exact<T>();
  else v = node.value<T>();
  if (!v) fail(path, wrongType);
  return *v;
}

template <class T>
void DataReader::checkRange(std::string_view path, T v, T min, T max) const {
  // Written as a test for being inside: comparisons with NaN are false, so NaN falls through to
  // the error.
  if (v >= min && v <= max) return;
  std::ostringstream what;
  // The default six digits could hide the fault: 5000.001 against a limit of 5000 would read "to
  // 5000, not 5000".
  what << std::setprecision(10) << "must be from " << min << " to " << max << ", not " << v;
  fail(path, what.str());
}

std::string DataReader::text(std::string_view path) const { return typed<std::string>(path, "has the wrong type"); }

bool DataReader::flag(std::string_view path) const { return typed<bool>(path, "has the wrong type"); }

// Any length is accepted, an empty list included. A wrong item is reported at the list's position,
// not its own.
std::vector<bool> DataReader::flags(std::string_view path) const {
  const toml::array* list = require(path).as_array();
  if (!list) fail(path, "must be a list of true and false");
  std::vector<bool> out;
  for (const toml::node& item : *list) {
    if (!item.is_boolean()) fail(path, "must be a list of true and false");
    out.push_back(item.as_boolean()->get());
  }
  return out;
}

double DataReader::number(std::string_view path, double min, double max) const {
  double v = typed<double>(path, "has the wrong type: must be a number");
  checkRange(path, v, min, max);
  return v;
}

std::int64_t DataReader::integer(std::string_view path, std::int64_t min, std::int64_t max) const {
  std::int64_t v = typed<std::int64_t>(path, "has the wrong type: must be a whole number");
  checkRange(path, v, min, max);
  return v;
}

void DataReader::requireList(std::string_view path, std::size_t count, std::string_view items) const {
  const toml::array* list = require(path).as_array();
  if (!list || list->size() != count) fail(path, "must be a list of " + std::to_string(count) + " " + std::string(items));
}

std::vector<double> DataReader::numbers(std::string_view path, std::size_t count, double min, double max) const {
  requireList(path, count, "numbers");
  std::vector<double> out;
  // Each item is read by its own path, such as "delays.easy[2]", so an error points at the item.
  // The length check above guarantees that the indexes exist.
  for (std::size_t i = 0; i < count; ++i) out.push_back(number(std::string(path) + "[" + std::to_string(i) + "]", min, max));
  return out;
}

// An empty refusal means the path is acceptable. The name comes back as written, without root in
// front.
std::string DataReader::dataPath(std::string_view path, const std::filesystem::path& root) const {
  std::string name = text(path);
  if (auto why = dataPathRefusal(root, name); !why.empty()) fail(path, why);
  return name;
}

}  // namespace hp
