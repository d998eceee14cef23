#include "scenes/toml_data.h"

#include <sstream>

namespace hp {

toml::table loadToml(const std::filesystem::path& file) {
  try {
    return toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    std::ostringstream out;
    out << file.string() << ':' << e.source().begin.line << ':' << e.source().begin.column << ": " << e.description();
    throw DataError(out.str());
  }
}

template <class T>
T requireValue(const toml::table& t, const std::filesystem::path& file, std::string_view path) {
  toml::node_view<const toml::node> node = t.at_path(path);
  if (!node) throw DataError(file.string() + ":1:1: missing value '" + std::string(path) + "'");
  if (auto v = node.value<T>()) return *v;
  auto where = node.node()->source().begin;
  std::ostringstream out;
  out << file.string() << ':' << where.line << ':' << where.column << ": '" << path << "' has the wrong type";
  throw DataError(out.str());
}

template std::string requireValue<std::string>(const toml::table&, const std::filesystem::path&, std::string_view);
template std::int64_t requireValue<std::int64_t>(const toml::table&, const std::filesystem::path&, std::string_view);
template double requireValue<double>(const toml::table&, const std::filesystem::path&, std::string_view);
template bool requireValue<bool>(const toml::table&, const std::filesystem::path&, std::string_view);

}  // namespace hp
