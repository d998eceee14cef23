/*
 * Runs the teacher's step cycle as one routine: fill the gauge, wait for a click unless stepping
 * is automatic, move, stop, repeat. The UI handlers steer it through stepClicked and autoStep.
 */
#include "game/gameplay/Rule.h"

#include "engine/core/time.h"
#include "game/gameplay/Sing_Game.h"

Rule::Rule() { expose("UA_StepClick", [this] { UA_StepClick(); }); }

void Rule::start() {
  Sing_Game& director = *Sing_Game::This();
  teacherContr = director.teacherContr;
  teacherMoveTime = director.teacherMoveTime;
  cameraMove = director.cameraMove;
}

// A second filling routine would double every step: starting one stops any that still runs.
void Rule::MY_EnableRule() {
  stepButton->setInteractable(false);
  stopRoutine("RuleTick");
  startRoutine("RuleTick", RuleTick());
}

// Stopping the routine mid-step skips its MY_SetStop, so the caller must halt the teacher, as
// Sing_Game::TeacherMove does.
void Rule::MY_DisableRule() {
  stepButton->setInteractable(false);
  stopRoutine("RuleTick");
  fillValue = 0;
  ruleFillImage->setFillAmount(0);
}

void Rule::MY_ChangeSpeed(float _speed) { ruleSpeed = _speed; }

void Rule::ResetGauge() {
  stepButton->setInteractable(false);
  // A click left from the last cycle would release the next step without a tap.
  stepClicked = false;
  fillValue = 0;
  ruleFillImage->setFillAmount(0);
}

// The routine ends when the teacher is gone instead of stepping a destroyed object.
hp::Routine Rule::RuleTick() {
  while (teacherContr) {
    ResetGauge();
    while (fillValue < 1) {
      // A ruleSpeed of 0.5 fills the gauge in about 2 seconds, or 1 with the speed-up.
      fillValue += time().deltaTime * (isIncreasedSpeed ? 2 * ruleSpeed : ruleSpeed);
      ruleFillImage->setFillAmount(fillValue);
      co_await hp::EndOfFrame{};
    }
    stepButton->setInteractable(true);
    if (!autoStep)
      while (!stepClicked) co_await hp::EndOfFrame{};
    if (!teacherContr) co_return;
    teacherContr->MY_SetMove();
    co_await hp::WaitSeconds{teacherMoveTime};
    if (!teacherContr) co_return;
    teacherContr->MY_SetStop();
    if (cameraMove) cameraMove->MY_CheckDistance();
  }
}

void Rule::UA_StepClick() {
  stepClicked = true;
  if (autoStep) UA_AutoToggleSwitch(false);
}

void Rule::UA_AutoToggleSwitch(bool isOn) {
  toggleAutoImage->sprite = isOn ? toggleOnSprite : toggleOffSprite;
  if (toggleAuto) toggleAuto->setIsOnWithoutNotify(isOn);
  autoStep = isOn;
  // A routine already waiting for a click no longer looks at autoStep, so past a full gauge the
  // switch counts as the click.
  if (fillValue > 1) stepClicked = true;
}
