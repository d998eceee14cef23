#pragma once
// A character drawn as a low-poly figure the front end builds in code. The object's origin is where
// the figure's feet touch the ground and it faces the object's forward (+Z). It walks (bob, legs and
// arms swinging) while the object moves and leans into turns; while `propRaised` holds, it swings its
// prop overhead.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/gfx/mesh.h"

namespace hp {

class FigureRenderer final : public Component {
 public:
  // One of the kinds registered with FigureKinds; any other draws a plain person.
  std::string kind = "person";
  std::optional<Color> color;         // the shirt; unset keeps the kind's own colour
  std::shared_ptr<Material> material;  // optional: its colour tints the figure, its hue angle turns the hue
  float height = 0;                    // world units; 0 keeps the kind's own height
  bool castShadows = true;
  bool propRaised = false;  // the figure eases its prop up overhead while set, and back down after
};

}  // namespace hp
