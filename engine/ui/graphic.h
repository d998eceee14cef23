#pragma once
// Anything the painter draws in a UI tree. A raycast target also catches the pointer, even when it
// is fully transparent: an invisible full-screen image is how a screen takes drags.
#include "engine/core/component.h"

namespace hp::ui {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;  // each 0..1
  bool operator==(const Color&) const = default;
};

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

class Graphic : public Component {
 public:
  Color color = colors::white;
  bool raycastTarget = true;
};

}  // namespace hp::ui
