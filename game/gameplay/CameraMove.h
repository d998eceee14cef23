#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/mesh.h"

// Pulls the camera in when a wall stands behind the teacher: a short ray from the rig's near point
// towards its far point sets the animator's "Distance".
class CameraMove : public hp::Component {
 public:
  static constexpr float kRayLength = 2.0f;
  static constexpr float kWallMargin = 0.5f;
  static constexpr float kFreeDistance = 1.6f;

  hp::Ref<hp::Animator> anim;
  hp::Ref<hp::GameObject> nearPoint, farPoint;

  void MY_CheckDistance();
};
