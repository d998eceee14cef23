#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/gameplay/GameplayManager.h"
#include "game/npc/INpcEvent.h"
#include "game/npc/INpcZone.h"
#include "game/npc/NpcRoute.h"

enum class MopState : std::int32_t {
  None = 0,        // never sent out yet
  MovePoints = 1,  // on a trip
  MoveHome = 2,    // returning home, then resting there
};

// The mop: leaves its home at random intervals, makes a trip over four random waypoints, returns
// home, and carries along the teacher, the student and the jump-rope schoolmate when they come into
// its zone, whatever it is doing.
class Npc_Mop : public hp::Component, public INpcEvent, public INpcZone {
 public:
  // The carrying point. It is an object of its own that the mop keeps on itself every frame rather
  // than a child, so that whoever rides on it is not destroyed along with the mop.
  hp::Ref<hp::GameObject> tformParent;
  hp::Ref<hp::NavMeshAgent> navMeshAgent;      // its speed is the agent's own setting
  hp::Ref<hp::GameObject> movingPointsParent;  // its children are the waypoints
  hp::Ref<hp::GameObject> homePosition;        // the home marker
  hp::Ref<hp::AudioSource> audioSource;        // on during a trip, off at home
  NpcRoute route;                              // movingPoints, movingPointsCount, aimPoint
  MopState currentState = MopState::None;
  std::int32_t pointsLeft = 0;             // waypoints still to visit after the current one
  GameplayManager::MinMax minMaxTimer;     // rest bounds in whole seconds, y excluded

  Npc_Mop();
  void start() override;
  void update() override;
  void lateUpdate() override;
  // A mop switched off or destroyed lets go of everyone it carries.
  void onDisable() override;

  void MY_EnableMop();
  void MY_MarkerEnter(hp::Vec3 _pos) override;
  void MY_ZoneEnter(hp::Collider& other) override;
  void MY_ZoneExit(hp::Collider& other) override;
  void MY_ZoneStay(hp::Collider& other) override;

  // Resting at home until the next trip.
  bool IsResting() const { return isInvoking("MY_EnableMop") && currentState == MopState::MoveHome; }

 private:
  enum class Rider { Teacher, Student, DuruVoza };
  static std::optional<Rider> RiderOf(const hp::Collider& other);

  void SetRandomTarger();
  void SetTarget(hp::Vec3 _position);
  void Rest();
  void Carry(Rider rider, bool on);

  std::array<bool, 3> inZone_{};  // by Rider: caught and not let go yet
};
