#pragma once
// How a camera rig shows a distance the game measures: the object rides the line from `nearPoint`
// towards `farPoint`, at the animator float `parameter` from `nearPoint` (clamped to the line),
// easing there so the view never jumps. The game's camera control writes "Distance"; the dolly only
// follows it, so headless runs move the same camera the window shows. A parameter never written
// reads 0, which puts the camera at minDistance: write it once at start. Pulled in near the start of
// the line, the object rises to at least minRise above `nearPoint`, over whatever stands there.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/mesh.h"

namespace hp {

class GameObject;

class CameraDolly : public Component {
 public:
  Ref<Animator> animator;
  std::string parameter = "Distance";
  Ref<GameObject> nearPoint, farPoint;
  float smoothTime = 0.2f;    // seconds in which about two thirds of a change is made [Limit: > 0]
  float minDistance = 0.15f;  // never nearer to `nearPoint` than this [Limit: >= 0]
  float minRise = 0;          // never lower than this above `nearPoint` [Limit: >= 0]

  // Where the object is along the line from `nearPoint` (eased), once the dolly has run.
  float distance() const { return distance_; }

  void lateUpdate() override;

 private:
  float distance_ = -1;  // below 0 until the first frame: then it jumps to the target
};

}  // namespace hp
