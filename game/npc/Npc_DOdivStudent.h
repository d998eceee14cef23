#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/gameplay/NpcLinks.h"
#include "game/npc/INpcZone.h"
#include "game/npc/Item_DOdiv.h"

// The soda schoolmate: placed in the room the student has just entered, it may shoot its soda at
// the teacher who comes into its zone, once it has a clear line. It goes away when the student leaves
// the room, or 3 seconds after a shot.
class Npc_DOdivStudent : public IDOdiv, public INpcZone {
 public:
  static constexpr float kSightRange = 15;    // the longest line it shoots along
  static constexpr float kLeaveAfterShot = 3;  // seconds
  static constexpr float kHandHeight = 1;     // above its feet and the teacher's: where the line runs

  hp::Ref<Item_DOdiv> dOdiv;
  std::int32_t shootRandomPersent = 0;  // chance, in percent, of deciding to shoot at an entering teacher
  bool isShoot = false;                 // decided to shoot at the teacher now in the zone, not shot yet

  Npc_DOdivStudent();

  // A pending departure is called off: the schoolmate stays for the whole of its new room.
  void MY_Enable(hp::Vec3 _pos) override;
  void MY_Disable() override;
  void MY_ZoneEnter(hp::Collider& other) override;
  void MY_ZoneStay(hp::Collider& other) override;
  void MY_ZoneExit(hp::Collider& other) override;
};
