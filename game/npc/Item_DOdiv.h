#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

// The soda shot: flies straight at a constant velocity for shootTime seconds, whatever it touches;
// touching the teacher shows the HUD's spray window until the flight is over. Its per-frame step
// runs only during a flight (the component is enabled then).
//
// Its volume is a trigger on a body of its own: a solid one would shove the teacher for the rest of
// the flight after the hit, and block the thrower's next line of sight while it lies in the way.
class Item_DOdiv : public hp::Component {
 public:
  float shootTime = 0;  // seconds from the shot to the end of the flight and of the spray window
  float speed = 0;      // units per second
  hp::Ref<hp::Rigidbody> rbody;         // its own, found at creation
  hp::Vec3 direction{0};                // unit direction times speed
  hp::Ref<hp::GameObject> spraySprite;  // the visible soda: its first child, found at creation

  Item_DOdiv();
  void awake() override;
  void update() override;
  void onTriggerEnter(hp::Collider& other) override;
  // Destroyed during a flight, it takes its spray window with it.
  void onDestroy() override;

  // A shot during a flight starts a new flight of its own full length.
  void MY_Shoot(hp::Vec3 startPos, hp::Vec3 _dir);
  bool IsFlying() const { return isInvoking("ShootOver"); }

 private:
  void ShootOver();
};
