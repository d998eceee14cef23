#pragma once
// A character drawn as a low-poly figure the front end builds in code. The object's origin is where
// the figure's feet touch the ground and it faces the object's forward (+Z). It walks (bob, legs and
// arms swinging) while the object moves, leans into turns, and reads the bool "isOn" of an Animator
// on its object or below: while on, the figure swings its prop (the teacher's ruler) overhead.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/gfx/mesh.h"

namespace hp {

class FigureRenderer : public Component {
 public:
  // "teacher", "student", "wanderer", "mop", "jump_rope", "soda"; any other draws a plain person.
  std::string kind = "person";
  std::optional<Color> color;         // the shirt; unset keeps the kind's own colour
  std::shared_ptr<Material> material;  // optional: its colour tints the figure, its "_Angle" shifts the hue
  float height = 0;                    // world units; 0 keeps the kind's own height
  bool castShadows = true;
};

}  // namespace hp
