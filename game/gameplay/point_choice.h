#pragma once
// Choosing a new target among points: uniform among the points that are not the current one (by the
// game's point identity), so a set with fewer than two distinct points cannot loop forever.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace hp {

// The index of a point other than `current`, uniformly drawn; none when every point is `current`.
inline std::optional<std::size_t> pickOtherPoint(const std::vector<Vec3>& points, Vec3 current, Random& random) {
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!samePoint(points[i], current)) others.push_back(i);
  if (others.empty()) return std::nullopt;
  return others[std::size_t(random.range(0, int(others.size())))];
}

}  // namespace hp
