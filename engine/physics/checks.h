#pragma once
// Input checks and their wording, shared by the physics sources.
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/math.h"

namespace hp {

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline std::string text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

inline std::string text(Vec3 v) { return "(" + text(v.x) + ", " + text(v.y) + ", " + text(v.z) + ")"; }

}  // namespace hp
