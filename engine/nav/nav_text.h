#pragma once
// Inside the navigation layer only: the one-line messages of the mesh build.
#include <sstream>
#include <string>

namespace hp::nav {

template <class... Parts>
std::string buildError(const Parts&... parts) {
  std::ostringstream out;
  out << "navigation mesh: ";
  (out << ... << parts);
  return out.str();
}

}  // namespace hp::nav
