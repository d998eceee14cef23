#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "game/gameplay/CameraMove.h"
#include "game/gameplay/TeacherController.h"

// The ruler gauge and the clock of the teacher's steps: it fills at the rate the director sets; when
// full, a tap (or the automatic step) makes the teacher step for teacherMoveTime, then it fills again.
class Rule : public hp::Component {
 public:
  hp::Ref<hp::ui::Image> ruleFillImage;
  hp::Ref<hp::ui::Button> stepButton;
  hp::Ref<hp::ui::Image> toggleAutoImage;
  std::string toggleOnSprite, toggleOffSprite;
  // The toggle itself: a tap that switches automatic stepping off shows it off there too, so one
  // click turns it back on.
  hp::Ref<hp::ui::Toggle> toggleAuto;
  bool isIncreasedSpeed = false;  // the speed-up item: the gauge fills twice as fast

  Rule();
  void start() override;

  void MY_EnableRule();
  void MY_DisableRule();
  void MY_ChangeSpeed(float _speed);
  void UA_StepClick();
  void UA_AutoToggleSwitch(bool isOn);

  // For the HUD's readers and the tests: what the gauge is doing.
  bool AutoStep() const { return autoStep; }
  float FillValue() const { return fillValue; }
  float RuleSpeed() const { return ruleSpeed; }

 private:
  hp::Routine RuleTick();
  void ResetGauge();

  hp::Ref<TeacherController> teacherContr;
  hp::Ref<CameraMove> cameraMove;
  float teacherMoveTime = 0;
  float fillValue = 0;
  float ruleSpeed = 0;
  bool autoStep = true;
  bool stepClicked = false;
};
