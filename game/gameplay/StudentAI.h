#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/ui/text.h"

enum class StudentState : std::int32_t { ToNotebook = 0, ToExit = 1 };

// The student: walks its navigation agent to the notebooks in turn, then to every exit; runs on
// stamina while the teacher is near, shuns unvisited rooms while the teacher is close, and can be
// slowed, frozen, carried by the mop or held by the jump-rope game.
class StudentAI : public hp::Component {
 public:
  hp::Ref<hp::GameObject> navMovePointsParent;      // children: the notebook points, in order
  hp::Ref<hp::GameObject> exitNavMovePointsParent;  // children: the exit points, in order
  float speed = 2.5f;
  float staminaSpeed = 3.2f;
  hp::Ref<hp::NavMeshAgent> navMeshAgent;
  StudentState state = StudentState::ToNotebook;
  hp::Ref<hp::ui::Text> textCountNotebooks;

  StudentAI();
  void start() override;
  void onTriggerEnter(hp::Collider& other) override;

  void MY_NotebookGet(hp::Vec3 _position);
  std::string MY_AddNotebook();
  void MY_GetExit(hp::Vec3 _position, const std::string& _name);
  void MY_SetDangerous(bool _isDang);
  void MY_MopEnter(bool _isOn, hp::GameObject* _parent);
  void MY_DuruVozaPlay(bool _isOn);
  void MY_Win();
  void SetFreeze();
  void SetSlow(bool isAllGame);

  // What the student is up to, for the HUD, the bot and the tests.
  hp::Vec3 CurrentTarget() const { return _currentTargetPosition; }
  const std::vector<hp::Vec3>& RemainingTargets() const { return _movePointsPos; }
  int MarkerCount() const { return _markerCount; }
  int DefCountNote() const { return _defCountNote; }
  float StaminaValue() const { return staminaValue; }
  bool IsDangerous() const { return isDangerous; }
  bool IsStamina() const { return isStamina; }
  bool IsMop() const { return isMop; }
  bool IsFreeze() const { return isFreeze; }
  bool IsSlow() const { return isSlow; }

 private:
  void ActivateNavAgent();
  void SetTarget(hp::Vec3 _position);
  void SetRandomTarget();
  void SwitchToExits();
  void EnableStamina(bool _isOn);
  void EnableRestoreStamina(bool _isOn);
  hp::Routine StaminaTick();
  hp::Routine RestoreStamina();
  void UpdateSpeed();
  void UnFreeze();
  void UnSlow();
  void RoomAvoidance(hp::GameObject& entrance);
  void Detach();
  int RandomIndex(int count);

  std::vector<hp::Vec3> _movePointsPos;
  std::vector<hp::Vec3> _SolutedPointsPos;
  std::int32_t _markerCount = 0;
  hp::Vec3 _currentTargetPosition{0, 0, 0};
  hp::RoutineHandle staminaTick;
  hp::RoutineHandle staminaRestoreTick;
  float staminaValue = 10;
  bool isDangerous = false;
  bool isStamina = false;
  bool isRestore = false;
  bool isMop = false;
  bool isDuruVoza = false;
  bool isFreeze = false;
  bool isSlow = false;
  bool isSlowAllGame = false;  // the paid slow-down: no pick-up's timer ends it
  std::int32_t _defCountNote = 0;
};
