#pragma once
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/gameplay/NpcLinks.h"
#include "game/npc/INpcEvent.h"
#include "game/npc/INpcZone.h"
#include "game/npc/NpcRoute.h"

enum class DuruVozaState : std::int32_t {
  None = 0,        // not used after start
  MovePoints = 1,  // roaming the waypoints
  StudentRush = 2, // running at the student
};

// The jump-rope schoolmate: roams its waypoints, runs at the student who comes into its zone, and
// when the student touches it the two play for 5 seconds without moving; then it rests for 30
// seconds. It plays a sound now and then, and the mop can carry it off.
class Npc_DuruVoza : public IDuruVoza, public INpcEvent, public INpcZone {
 public:
  static constexpr float kPlaySeconds = 5;
  static constexpr float kRelaxSeconds = 30;
  static constexpr float kRushRetarget = 0.2f;  // seconds between two looks at where the student is
  static constexpr float kAudioFirst = 40;
  static constexpr int kAudioEveryMin = 35, kAudioEveryMax = 45;  // whole seconds, max excluded
  static constexpr int kMopMin = 5, kMopMax = 10;                 // whole seconds carried, max excluded

  hp::Ref<hp::NavMeshAgent> navMeshAgent;
  hp::Ref<hp::GameObject> movingPointsParent;  // its children are the waypoints
  float navSpeed = 3;                          // roaming and rushing
  hp::Ref<hp::GameObject> npcZone;             // carries the zone sensor; off while it must not rush
  hp::Ref<hp::AudioSource> audioSource;
  hp::ClipPtr audioJumpEnd;  // when a game ends
  hp::ClipPtr randomAudio;   // now and then
  NpcRoute route;            // movingPoints, movingPointsCount, aimPoint (the student while rushing)
  DuruVozaState currentState = DuruVozaState::None;
  hp::RoutineHandle rushCoroutine;
  hp::Ref<hp::GameObject> studentTarger;
  bool isRelax = false;  // a game is on or it rests after one: no new game
  bool isMop = false;    // the mop carries it

  Npc_DuruVoza();
  void start() override;
  void update() override;
  // Destroyed during a game, it lets the student go: nobody else would.
  void onDestroy() override;

  void MY_MarkerEnter(hp::Vec3 _pos) override;
  void MY_ZoneEnter(hp::Collider& other) override;
  void MY_ZoneExit(hp::Collider& other) override;
  void MY_ZoneStay(hp::Collider& other) override;
  void MY_GetPlay() override;
  void MY_MopEnter(bool _isOn, hp::GameObject* _parent);

 private:
  void ActivateNavAgent();
  void EndPlaying();
  void RelaxEnd();
  void SetRandomTarger();
  void SetTarget(hp::Vec3 _position);
  hp::Routine MoveToTarget();
  void AudioRandom();
  void StartAudioRandom();
  void StopRush();
  void StudentPlay(bool on);
};
