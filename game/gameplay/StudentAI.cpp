/*
 * Drives the student's navigation agent through a list of target points, first the notebooks and
 * then the exits. A touch reported to MY_NotebookGet() or MY_GetExit() counts only in the matching
 * state and at the current target. It shortens the list, then picks the next point or moves on:
 * with no notebook left the exits begin, with no exit left the game is lost. Danger, stamina, mop,
 * jump rope, freeze and slow are separate flags, and UpdateSpeed() derives the agent's speed from
 * them after a change. start() has to fill in the points and speeds first.
 */
#include "game/gameplay/StudentAI.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/RoomEnter.h"
#include "game/gameplay/Sing_Game.h"
#include "game/gameplay/point_choice.h"
#include "game/shell/MultiSceneManager.h"

namespace {

constexpr float kFullStamina = 10;
constexpr float kRestoreBelow = 5;

// Takes the positions once, so markers moved later are not followed. A missing parent gives an
// empty list, which SwitchToExits() takes as a level without exits.
std::vector<hp::Vec3> childPositions(const hp::Ref<hp::GameObject>& parent) {
  std::vector<hp::Vec3> out;
  if (!parent) return out;
  for (hp::Transform* c : parent->transform().children()) out.push_back(c->position());
  return out;
}

// Removes the first entry equal to `p`; a reported point within the identity distance counts when
// no entry is exactly equal, so the count of targets can never drift from the list.
void removePoint(std::vector<hp::Vec3>& list, hp::Vec3 p) {
  auto it = std::find(list.begin(), list.end(), p);
  if (it == list.end()) it = std::find_if(list.begin(), list.end(), [p](hp::Vec3 q) { return hp::samePoint(p, q); });
  if (it != list.end()) list.erase(it);
}

// Accepts only a string that is a number from end to end: "12" gives 12, while "", "12a", " 12"
// and a value too big for int give nothing.
std::optional<int> parseIndex(const std::string& s) {
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return n;
}

}  // namespace

StudentAI::StudentAI() {
  // Timers started with invoke() name their method by string, so these names must match the ones
  // passed there.
  expose("ActivateNavAgent", [this] { ActivateNavAgent(); });
  expose("UnFreeze", [this] { UnFreeze(); });
  expose("UnSlow", [this] { UnSlow(); });
}

// The upper bound is excluded, so the result can index a list of `count` entries; `count` must be
// at least 1.
int StudentAI::RandomIndex(int count) { return engine().random().range(0, count); }

void StudentAI::start() {
  GameplayManager& tuning = *GameplayManager::This();
  std::size_t d = std::size_t(DifficultyIndex(MultiSceneManager::This()->GetDifficulty()));
  // at() throws if the tuning table has no entry for this difficulty.
  speed = tuning.studentSpeed.at(d);
  staminaSpeed = tuning.studentStaminaSpeed.at(d);
  navMeshAgent = gameObject().getComponent<hp::NavMeshAgent>();
  if (!navMovePointsParent) {
    hp::log::error("Set (navMovePointsParent) variable on " + gameObject().name());
    engine().requestQuit();
    return;
  }
  _movePointsPos = childPositions(navMovePointsParent);
  _markerCount = _defCountNote = std::int32_t(_movePointsPos.size());
  _SolutedPointsPos.clear();
  state = StudentState::ToNotebook;
  if (_movePointsPos.empty()) {
    hp::log::error("StudentAI: " + navMovePointsParent->name() + " holds no notebook point");
    engine().requestQuit();
    return;
  }
  // The first target is one of the first two points: index 0 or 1 with five notebooks, index 0
  // with a single one.
  SetTarget(_movePointsPos[std::size_t(RandomIndex(std::min(2, _markerCount)))]);
  UpdateSpeed();
}

// The target is stored even while the agent is disabled, as on the mop. ActivateNavAgent() and
// MY_MopEnter(false) send it to the agent later, so it is not lost.
void StudentAI::SetTarget(hp::Vec3 _position) {
  _currentTargetPosition = _position;
  if (navMeshAgent && navMeshAgent->isActiveAndEnabled() && !navMeshAgent->setDestination(_position))
    hp::log::warning("StudentAI: no navigation mesh near the target point");
}

// Needs a non-empty list whose size equals _markerCount; the callers rule out zero first.
void StudentAI::SetRandomTarget() { SetTarget(_movePointsPos[std::size_t(RandomIndex(_markerCount))]); }

// Speeds are floored at 0: a slow-down larger than the speed would be an invalid agent speed.
void StudentAI::UpdateSpeed() {
  float s = 0;
  // Mop, jump rope and freeze beat everything else. Otherwise the sprint needs both danger and
  // stamina, and a slow-down comes off whichever speed was chosen: 3.2 less 1 gives 2.2, 2.5 less
  // 3 gives 0.
  if (!isMop && !isDuruVoza && !isFreeze) {
    s = isDangerous && isStamina ? staminaSpeed : speed;
    if (isSlow) s = std::max(0.0f, s - GameplayManager::This()->boostSlowSpeedStudent);
  }
  if (navMeshAgent) navMeshAgent->speed = s;
}

// StudentCallback repeats this report while the student stays in a notebook; once the target or
// the state has changed, the repeats fail this check.
void StudentAI::MY_NotebookGet(hp::Vec3 _position) {
  if (state != StudentState::ToNotebook || !hp::samePoint(_position, _currentTargetPosition)) return;
  _SolutedPointsPos.push_back(_position);
  removePoint(_movePointsPos, _position);
  --_markerCount;
  Sing_Game& director = *Sing_Game::This();
  director.MY_NextBook();
  if (_markerCount <= 0) {
    SwitchToExits();
    return;
  }
  // bookCount is read after MY_NextBook(), so whatever that call does to it counts here. Up to 1
  // the student takes the first point left in the list, above that a random one.
  if (director.bookCount <= 1)
    SetTarget(_movePointsPos[0]);
  else
    SetRandomTarget();
}

// A level with no exit point leaves nothing between the student and the outside: it has escaped.
void StudentAI::SwitchToExits() {
  // The exits replace the notebook points in the same list and counter, so SetRandomTarget() and
  // removePoint() serve both states.
  _movePointsPos = childPositions(exitNavMovePointsParent);
  _markerCount = std::int32_t(_movePointsPos.size());
  state = StudentState::ToExit;
  Sing_Game& director = *Sing_Game::This();
  director.storyGame->MY_EnableExitWalls(false);
  if (_markerCount == 0) {
    director.MY_Lose();
    return;
  }
  SetRandomTarget();
}

// With three exits, the first two reached lock their walls and send the student on; the third
// loses the game without a lock. A name that is no index is only logged, and the student still
// moves on.
void StudentAI::MY_GetExit(hp::Vec3 _position, const std::string& _name) {
  if (state != StudentState::ToExit || !hp::samePoint(_position, _currentTargetPosition)) return;
  removePoint(_movePointsPos, _position);
  --_markerCount;
  Sing_Game& director = *Sing_Game::This();
  if (_markerCount <= 0) {
    director.MY_Lose();
    return;
  }
  if (auto n = parseIndex(_name))
    director.storyGame->MY_LockExit(*n);
  else
    hp::log::error("StudentAI: the exit '" + _name + "' is not named by the index of its wall");
  SetRandomTarget();
}

void StudentAI::onTriggerEnter(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  if (g.compareTag("RoomEnter")) RoomAvoidance(g);
}

// With the teacher close the student turns away from a room it has not been in. With no other point
// to turn to, it goes in.
void StudentAI::RoomAvoidance(hp::GameObject& entrance) {
  RoomEnter* room = entrance.getComponent<RoomEnter>();
  if (!room) return;
  Canvas_Game& hud = *Sing_Game::This()->canvasGame;
  // The distance is the value held by the HUD slider, not a fresh measurement.
  if (room->IsEnter() && _markerCount >= 2 &&
      hud.sliderDistance->value() < GameplayManager::This()->roomEnterMinDistance) {
    if (auto i = hp::pickOtherPoint(_movePointsPos, _currentTargetPosition, engine().random())) {
      SetTarget(_movePointsPos[*i]);
      return;
    }
  }
  room->MY_Enter();
}

// Puts the notebook collected longest ago back among the targets and raises the total as well: 3
// left of 5 becomes 4 left of 6. It refuses when nothing has been collected or when the total
// equals the director's bookCount. The current target stays as it is.
std::string StudentAI::MY_AddNotebook() {
  if (_SolutedPointsPos.empty()) return "Error1";
  if (_defCountNote == Sing_Game::This()->bookCount) return "Error2";
  ++_markerCount;
  ++_defCountNote;
  _movePointsPos.push_back(_SolutedPointsPos.front());
  _SolutedPointsPos.erase(_SolutedPointsPos.begin());
  if (textCountNotebooks) textCountNotebooks->text = std::to_string(_defCountNote);
  return "Success";
}

void StudentAI::MY_SetDangerous(bool _isDang) {
  // A repeated value changes nothing, so frequent calls do not restart the stamina routines.
  if (_isDang == isDangerous) return;
  isDangerous = _isDang;
  UpdateSpeed();
  if (_isDang) {
    EnableRestoreStamina(false);
    if (staminaValue > 0) EnableStamina(true);
  } else {
    EnableStamina(false);
    // Calm refills only a low reserve: at 6 the stamina stays at 6, at 4 it climbs to 10.
    if (staminaValue < kRestoreBelow) EnableRestoreStamina(true);
  }
}

void StudentAI::EnableStamina(bool _isOn) {
  isStamina = _isOn;
  UpdateSpeed();
  // The old drain stops first; two at once would use up stamina twice as fast.
  if (staminaTick) stopRoutine(staminaTick);
  if (_isOn) staminaTick = startRoutine("StaminaTick", StaminaTick());
}

void StudentAI::EnableRestoreStamina(bool _isOn) {
  if (staminaRestoreTick) stopRoutine(staminaRestoreTick);
  if (_isOn) staminaRestoreTick = startRoutine("RestoreStamina", RestoreStamina());
}

// Uses one unit per second, so a full 10 lasts ten seconds, and the last frame may take the value
// slightly below 0. When it is empty the student drops to its normal speed even though the danger
// goes on.
hp::Routine StudentAI::StaminaTick() {
  for (;;) {
    if (!(staminaValue > 0)) {
      EnableStamina(false);
      co_return;
    }
    staminaValue -= time().deltaTime;
    co_await hp::EndOfFrame{};
  }
}

// Refills one unit per second, so from 4 it takes about six seconds; the last frame may overshoot
// 10 slightly.
hp::Routine StudentAI::RestoreStamina() {
  isRestore = true;
  UpdateSpeed();
  for (;;) {
    if (!(staminaValue < kFullStamina) || !isRestore) {
      isRestore = false;
      UpdateSpeed();
      co_return;
    }
    staminaValue += time().deltaTime;
    co_await hp::EndOfFrame{};
  }
}

void StudentAI::Detach() { gameObject().setParent(nullptr, true); }

void StudentAI::MY_MopEnter(bool _isOn, hp::GameObject* _parent) {
  isMop = _isOn;
  UpdateSpeed();
  if (_isOn) {
    EnableRestoreStamina(true);
    // The agent goes off before the student is attached and moved, so it cannot steer against the
    // carrier.
    navMeshAgent->setEnabled(false);
    gameObject().setParent(_parent, true);
    if (_parent) transform().setPosition(_parent->transform().position());
    // The ride ends by itself after 5 to 9 whole seconds, as range() leaves out its upper bound;
    // MY_MopEnter(false) ends it sooner and cancels this timer.
    invoke("ActivateNavAgent", float(engine().random().range(5, 10)));
  } else {
    Detach();
    cancelInvoke("ActivateNavAgent");
    navMeshAgent->setEnabled(true);
    navMeshAgent->setDestination(_currentTargetPosition);
  }
  UpdateSpeed();
}

void StudentAI::ActivateNavAgent() {
  Detach();
  navMeshAgent->setEnabled(true);
  isMop = false;
  navMeshAgent->setDestination(_currentTargetPosition);
  // After the ride, refilling goes on only if the jump-rope game still holds the student.
  EnableRestoreStamina(isDuruVoza);
  UpdateSpeed();
}

void StudentAI::MY_DuruVozaPlay(bool _isOn) {
  isDuruVoza = _isOn;
  if (_isOn)
    EnableRestoreStamina(true);
  else if (!isMop)
    EnableRestoreStamina(false);
  UpdateSpeed();
}

void StudentAI::MY_Win() {
  // The teacher's touch does not count while the mop carries the student.
  if (!isMop) Sing_Game::This()->MY_Win();
}

void StudentAI::SetFreeze() {
  isFreeze = true;
  UpdateSpeed();
  invoke("UnFreeze", GameplayManager::This()->boostFreezeTime);
}

void StudentAI::SetSlow(bool isAllGame) {
  // Both kinds of slow-down share this flag, so they do not add up.
  isSlow = true;
  if (isAllGame) isSlowAllGame = true;
  UpdateSpeed();
  if (!isAllGame) invoke("UnSlow", GameplayManager::This()->boostSlowTime);
}

void StudentAI::UnFreeze() {
  isFreeze = false;
  UpdateSpeed();
}

// A pick-up's slow-down running out leaves the paid one, which lasts for the rest of the game.
void StudentAI::UnSlow() {
  isSlow = isSlowAllGame;
  UpdateSpeed();
}
