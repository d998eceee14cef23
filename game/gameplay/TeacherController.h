#pragma once
#include <array>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/rigidbody.h"

// The player's teacher. It moves only during a step, straight ahead at the speed fixed when the step
// starts; between steps it can only turn. It opens doors, takes pick-ups, leaves navigation obstacles
// at its last two standing points and can be carried off by the mop.
class TeacherController : public hp::Component {
 public:
  std::array<hp::Ref<hp::GameObject>, 2> obstacleTFrom;
  std::array<hp::Ref<hp::NavMeshObstacle>, 2> obstacle;
  float moveSpeed = 0;    // units per second
  float rotateSpeed = 0;  // degrees per unit of steering per second; the "Sensitivity" setting
  hp::Ref<hp::Animator> ruleAnim;
  hp::Ref<hp::FigureRenderer> figure;  // drawn by the desktop; set when the scene dresses the teacher
  hp::Ref<hp::AudioSource> clapAudio;
  float currentSpeed = 0;  // the speed of the next step
  bool isFreeze = false;
  bool isSlow = false;
  // Keys 1 and 2 toggle freeze and slow. A developer's aid: on only in --dev.
  bool debugKeys = false;

  TeacherController();
  // The body is looked up here rather than at start, so the director may stop the teacher in its own
  // start whichever of the two starts first.
  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(hp::Collider& other) override;
  void onTriggerExit(hp::Collider& other) override;

  void MY_SetMove();
  void MY_SetStop();
  void MY_AddRotation(float _angle);
  void MY_StudentVisionEnable(bool isOn);
  void MY_UpdateObstaclePosition();
  void MY_MopEnter(bool _isOn, hp::GameObject* _parent);
  void UpdateRotateSpeed();
  void UA_ReturnRotation();

 private:
  void UpdateSpeed();
  void UnFreeze();
  void UnSlow();
  void HideBoostScreen();
  void EnableRule(bool _isOn);
  void TakeBoost(hp::GameObject& pickup);

  hp::Ref<hp::Rigidbody> rbodi;
  bool isFirstObstacle = false;
  bool isMop = false;
};
