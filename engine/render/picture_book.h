#pragma once
// The game's pictures drawn in code, for the names that have no PNG in data/sprites: doors, the
// direction arrow, toggle and button faces, notebooks, pick-ups, the soda shot and its spray over
// the view, and the what's-new illustrations.
#include <optional>
#include <string_view>
#include <vector>

namespace hp::render {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows top-down
};

// The picture of that name, or nothing when the book has none.
std::optional<Picture> drawPicture(std::string_view name);

}  // namespace hp::render
