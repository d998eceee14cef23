/*
 * Turns step and steering commands into the teacher's motion. UpdateSpeed() works out currentSpeed
 * from the freeze, slow and mop flags, and MY_SetMove() copies it into the body's velocity once,
 * so a change during a step shows only in the next one. MY_SetStop() ends the step and leaves an
 * obstacle behind. Pick-ups set the flags here or on the student, and timers clear them again.
 */
#include "game/gameplay/TeacherController.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Boost.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/Door.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/Sing_Game.h"
#include "game/gameplay/StudentAI.h"

namespace {
constexpr float kBoostScreenSeconds = 3;
constexpr float kDefaultSensitivity = 70;
}  // namespace

TeacherController::TeacherController() {
  expose("UnFreeze", [this] { UnFreeze(); });
  expose("UnSlow", [this] { UnSlow(); });
  expose("HideBoostScreen", [this] { HideBoostScreen(); });
  expose("UA_ReturnRotation", [this] { UA_ReturnRotation(); });
}

void TeacherController::awake() { rbodi = gameObject().getComponent<hp::Rigidbody>(); }

void TeacherController::start() {
  currentSpeed = moveSpeed;
  UpdateRotateSpeed();
}

void TeacherController::UpdateRotateSpeed() {
  // The setting is cached, so a changed sensitivity takes effect only after another call.
  rotateSpeed = engine().prefs().getFloat("Sensitivity", kDefaultSensitivity);
}

// A slow-down larger than the base speed would make the teacher step backwards: the speed stops at 0.
void TeacherController::UpdateSpeed() {
  // Freeze wins over slow and mop, whose flags stay set and count again once it ends.
  if (isFreeze) {
    currentSpeed = 0;
    return;
  }
  float speed = moveSpeed;
  if (isSlow) speed = std::max(0.0f, speed - GameplayManager::This()->boostSlowSpeedTeacher);
  // Halving comes after the subtraction: a speed of 4 slowed by 1 and then halved is 1.5.
  if (isMop) speed *= 0.5f;
  currentSpeed = speed;
}

void TeacherController::MY_SetMove() {
  rbodi->setVelocity(transform().forward() * currentSpeed);
  EnableRule(true);
  if (clapAudio) clapAudio->play();
}

void TeacherController::MY_SetStop() {
  rbodi->setVelocity({0, 0, 0});
  MY_UpdateObstaclePosition();
  EnableRule(false);
}

void TeacherController::MY_UpdateObstaclePosition() {
  // The two nodes take turns. The flag starts false, so the first stop moves node 1, the next one
  // node 0. It flips even when a node is not set, which keeps the order.
  auto& node = obstacleTFrom[isFirstObstacle ? 0 : 1];
  if (node) node->transform().setPosition(transform().position());
  isFirstObstacle = !isFirstObstacle;
}

void TeacherController::MY_StudentVisionEnable(bool isOn) {
  for (auto& o : obstacle)
    if (o) o->setEnabled(isOn);
}

// `_angle` must already include the frame time: full steering for 0.02 s at a rotateSpeed of 70
// turns 1.4 degrees.
void TeacherController::MY_AddRotation(float _angle) { transform().rotate({0, rotateSpeed * _angle, 0}, true); }

void TeacherController::UA_ReturnRotation() { transform().rotate({0, 180, 0}, true); }

void TeacherController::MY_MopEnter(bool _isOn, hp::GameObject* _parent) {
  isMop = _isOn;
  UpdateSpeed();
  // The parent is applied whatever `_isOn` says, so the caller has to pass null to let the teacher
  // go.
  gameObject().setParent(_parent, true);
}

void TeacherController::EnableRule(bool _isOn) {
  if (ruleAnim) ruleAnim->setBool("isOn", _isOn);
  if (figure) figure->propRaised = _isOn;  // the ruler goes up overhead
}

void TeacherController::update() {
  if (!debugKeys) return;
  auto& in = engine().input();
  if (in.getKeyDown(hp::Key::Alpha1)) {
    // No timer starts here: the effect lasts until the key is pressed again or a pick-up's timer
    // clears it.
    isFreeze = !isFreeze;
    UpdateSpeed();
  } else if (in.getKeyDown(hp::Key::Alpha2)) {
    isSlow = !isSlow;
    UpdateSpeed();
  }
}

void TeacherController::onTriggerEnter(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  if (g.compareTag("Door")) {
    if (Door* door = g.getComponent<Door>()) {
      door->MY_OpenDoor(true);
      return;
    }
  }
  if (g.compareTag("Boost")) TakeBoost(g);
}

void TeacherController::onTriggerExit(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  if (!g.compareTag("Door")) return;
  if (Door* door = g.getComponent<Door>()) door->MY_OpenDoor(false);
}

void TeacherController::TakeBoost(hp::GameObject& pickup) {
  Boost* boost = pickup.getComponent<Boost>();
  // A tagged object without a Boost stays in place and shows no message.
  if (!boost) return;
  GameplayManager& tuning = *GameplayManager::This();
  Sing_Game& director = *Sing_Game::This();
  Canvas_Game& hud = *director.canvasGame;
  // SlowT and FreezeT set the teacher's flags and start the timers here; SlowS and FreezeS go to
  // StudentAI, which runs its own timers.
  switch (boost->type) {
    case BoostType::SlowT:
      hud.boostText->text = tuning.teacherSlow;
      isSlow = true;
      UpdateSpeed();
      invoke("UnSlow", tuning.boostSlowTime);
      break;
    case BoostType::FreezeT:
      hud.boostText->text = tuning.teacherFreeze;
      isFreeze = true;
      UpdateSpeed();
      invoke("UnFreeze", tuning.boostFreezeTime);
      break;
    case BoostType::SlowS:
      hud.boostText->text = tuning.studentSlow;
      director.studentContr->SetSlow(false);
      break;
    case BoostType::FreezeS:
      hud.boostText->text = tuning.studentFreeze;
      director.studentContr->SetFreeze();
      break;
  }
  hud.boostScreen->setActive(true);
  pickup.setActive(false);
  invoke("HideBoostScreen", kBoostScreenSeconds);
}

void TeacherController::UnFreeze() {
  // The speed is worked out anew rather than restored from a saved value, so a slow-down or mop
  // still in force is kept.
  isFreeze = false;
  UpdateSpeed();
}

void TeacherController::UnSlow() {
  isSlow = false;
  UpdateSpeed();
}

void TeacherController::HideBoostScreen() {
  // A timer calls this, and the director may be gone by then.
  if (Sing_Game* director = Sing_Game::This()) director->canvasGame->boostScreen->setActive(false);
}
