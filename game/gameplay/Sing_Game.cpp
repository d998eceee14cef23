#include "game/gameplay/Sing_Game.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/GameplayManager.h"
#include "game/shell/GamePause.h"
#include "game/shell/MultiSceneManager.h"

namespace {
constexpr int kLastDelayIndex = 6;
constexpr float kStepPause = 1;  // seconds between a stop of the cycle and the gauge filling again
}  // namespace

Sing_Game::Sing_Game() : zemkoMinSpeed{2.2f, 1.8f, 1.5f, 1.2f, 1.13f, 1.0f, 0.9f} {}

void Sing_Game::awake() {
  if (this_) {
    engine().destroy(gameObject());
    return;
  }
  this_ = this;
  if (!engine().find("MultiSceneManager"))
    if (hp::GameObject* m = engine().instantiate("Prefabs/MultiSceneManager")) m->setName("MultiSceneManager");
}

// The speed mode becomes the time scale. An edited store could hold 0 (a game that never moves) or
// a huge number: anything but 2 plays at normal speed. A pause already held (an ad at the scene
// load) stays, and gives this speed back when it ends.
void Sing_Game::start() {
  MultiSceneManager& settings = *MultiSceneManager::This();
  engine().system<GamePause>().setTimeScale(settings.GetSpeedMode() == 2 ? 2.0f : 1.0f);
  if (giftsContainer) giftsContainer->setActive(settings.GetIsGifts());
  int d = settings.GetDifficulty();
  GameplayManager& tuning = *GameplayManager::This();
  if (d == 2) zemkoMinSpeed = tuning.teacherSpeedHard;
  else if (d == 1) zemkoMinSpeed = tuning.teacherSpeedNormal;
  else if (d == 0) zemkoMinSpeed = tuning.teacherSpeedEasy;
  std::size_t spawn = std::size_t(DifficultyIndex(d));
  if (spawn < teacherSpawnPoints.size() && teacherSpawnPoints[spawn]) {
    // The point's facing too: the teacher starts looking down a corridor, not at a wall.
    teacherContr->transform().setPosition(teacherSpawnPoints[spawn]->transform().position());
    teacherContr->transform().setRotation(teacherSpawnPoints[spawn]->transform().rotation());
  }
  if (engine().prefs().getInt("Control - Touch", 1) == 1)
    getInput = touchPanel.get();
  else
    getInput = joystickX.get();
  teacherTform = &teacherContr->gameObject();
  studentTform = &studentContr->gameObject();
  teacherCurrentMoveDelay = zemkoMinSpeed[0];
  startRoutine("TeacherMove", TeacherMove());
}

hp::Routine Sing_Game::TeacherMove() {
  rule->MY_DisableRule();
  rule->MY_ChangeSpeed(1 / teacherCurrentMoveDelay);
  teacherContr->MY_SetStop();
  co_await hp::WaitSeconds{kStepPause};
  if (rule) rule->MY_EnableRule();  // the gauge may have gone with its screen meanwhile
}

void Sing_Game::RestartTeacherMove() {
  stopRoutine("TeacherMove");
  startRoutine("TeacherMove", TeacherMove());
}

void Sing_Game::MY_NextBook() {
  std::size_t i = std::size_t(std::min(bookCount, kLastDelayIndex));
  teacherCurrentMoveDelay = zemkoMinSpeed[i];
  rule->MY_ChangeSpeed(1 / teacherCurrentMoveDelay);
  ++bookCount;
  storyGame->MY_GetBook();
  canvasGame->BookCount(bookCount);
  RestartTeacherMove();
}

void Sing_Game::update() {
  if (!teacherTform || !studentTform) return;
  if (getInput && getInput->MY_IsDrag()) {
    teacherContr->MY_AddRotation(getInput->MY_GetDirection() * time().deltaTime);
    if (cameraMove) cameraMove->MY_CheckDistance();
  }
  UpdateArrow();
  hp::Transform& student = studentTform->transform();
  if (studentMat) {
    const float yaw = student.localEulerAngles().y;
    studentMat->setFloat("_Angle", yaw);
    studentMat->hueAngle = yaw;  // what the renderer turns the shirt's hue by
  }
  float distance = hp::distance(student.position(), teacherTform->transform().position());
  canvasGame->sliderDistance->setValue(distance);
  UpdateAlarm(distance);
}

void Sing_Game::UpdateArrow() {
  if (!directionArrow) return;
  hp::Vec3 local = teacherTform->transform().inverseTransformPoint(studentTform->transform().position());
  float bearing = std::atan2(local.x, local.z);
  directionArrow->transform().setLocalEulerAngles({90, bearing * 57.29578f, 0});
}

// Inside the band [visionDistance, visionDistance + 10] nothing changes, so the alarm does not
// flicker at one distance.
void Sing_Game::UpdateAlarm(float distance) {
  if (distance < float(visionDistance)) {
    teacherContr->MY_StudentVisionEnable(true);
    studentContr->MY_SetDangerous(true);
  } else if (distance > float(visionDistance) + 10) {
    teacherContr->MY_StudentVisionEnable(false);
    studentContr->MY_SetDangerous(false);
  }
}

void Sing_Game::MY_Win() { EndGame(true); }
void Sing_Game::MY_Lose() { EndGame(false); }

// The scene load happens at the end of the frame, so a catch and an escape (or two catches) can both
// arrive before it: the first end of a game decides it, and the result is written once.
void Sing_Game::EndGame(bool isWin) {
  if (isOver_) return;
  isOver_ = true;
  hp::Prefs& prefs = engine().prefs();
  prefs.setInt("Game Result - Is Win", isWin ? 1 : 0);
  prefs.setInt("Game Result - Time", canvasGame->timeCount);
  prefs.setInt("Game Result - Book Count", canvasGame->BookCount());
  MultiSceneManager::This()->LoadScene("Finish");
}
