#pragma once
// The darkening screen edge of night mode: while a Vignette is enabled on an active object, the front
// end darkens the game view towards its corners (under the UI). Game code switches it by enabling or
// disabling the component.
#include "engine/core/component.h"
#include "engine/gfx/mesh.h"

namespace hp {

class Vignette final : public Component {
 public:
  float intensity = 0.6f;   // darkness reached in the corners [Limit: 0..1]
  float smoothness = 0.5f;  // width of the fade from the clear centre [Limit: 0.01..1]
  Color color{0, 0, 0, 1};  // what the edge fades to
};

}  // namespace hp
