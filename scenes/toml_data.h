#pragma once
// Reading the game's TOML data files with errors that name the file, line and column.
#include <filesystem>
#include <string>
#include <toml++/toml.h>

#include "scenes/data_error.h"

namespace hp {

toml::table loadToml(const std::filesystem::path& file);
// The value at a dotted path ("date.url"); a missing or mistyped value is a DataError naming it.
template <class T>
T requireValue(const toml::table& t, const std::filesystem::path& file, std::string_view path);

}  // namespace hp
