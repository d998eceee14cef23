#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/mesh.h"
#include "game/gameplay/CameraMove.h"
#include "game/gameplay/IGetInput.h"
#include "game/gameplay/JoystickX.h"
#include "game/gameplay/NpcLinks.h"
#include "game/gameplay/Rule.h"
#include "game/gameplay/Story_Game.h"
#include "game/gameplay/StudentAI.h"
#include "game/gameplay/TeacherController.h"
#include "game/gameplay/TouchPanel.h"

class Canvas_Game;

// The game director: sets a game up from the settings, runs the teacher's step cycle, speeds it up
// with every notebook, watches the teacher-student distance every frame, and ends the game.
class Sing_Game : public hp::Component {
 public:
  // The first director registered (while it lives).
  static Sing_Game* This() { return this_.get(); }

  hp::Ref<Story_Game> storyGame;
  hp::Ref<TeacherController> teacherContr;
  float teacherMoveTime = 0;  // seconds of one step
  hp::Ref<hp::GameObject> directionArrow;
  hp::Ref<CameraMove> cameraMove;
  hp::Ref<IDOdiv> npcDOdiv;
  hp::Ref<StudentAI> studentContr;
  int visionDistance = 0;
  hp::Ref<Canvas_Game> canvasGame;
  hp::Ref<TouchPanel> touchPanel;
  hp::Ref<JoystickX> joystickX;
  hp::Ref<Rule> rule;
  hp::Ref<IDuruVoza> duruVoza;
  std::shared_ptr<hp::Material> studentMat;
  std::vector<hp::Ref<hp::GameObject>> teacherSpawnPoints;  // by difficulty
  hp::Ref<hp::GameObject> giftsContainer;
  int bookCount = 0;

  Sing_Game();
  void awake() override;
  void start() override;
  void update() override;

  void MY_NextBook();
  void MY_Win();
  void MY_Lose();

  float TeacherCurrentMoveDelay() const { return teacherCurrentMoveDelay; }
  // A win or a loss has been decided; the load of "Finish" is under way.
  bool IsOver() const { return isOver_; }

 private:
  hp::Routine TeacherMove();
  void RestartTeacherMove();
  void EndGame(bool isWin);
  void UpdateArrow();
  void UpdateAlarm(float distance);

  hp::Ref<hp::GameObject> teacherTform, studentTform;
  float teacherCurrentMoveDelay = 0;
  std::vector<float> zemkoMinSpeed;
  hp::Ref<IGetInput> getInput;
  bool isOver_ = false;

  static inline hp::Ref<Sing_Game> this_;
};
