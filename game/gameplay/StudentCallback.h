#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/gameplay/StudentAI.h"

// The student's sensor: passes the doors, notebooks, exits, the jump-rope schoolmate and the teacher
// it touches to the student.
class StudentCallback : public hp::Component {
 public:
  hp::Ref<StudentAI> studentController;

  void onTriggerEnter(hp::Collider& other) override;
  // A notebook or exit the student already stands in when it becomes the target would never be
  // entered again: staying in one reports it too (anything but the current target is ignored).
  void onTriggerStay(hp::Collider& other) override;
  void onTriggerExit(hp::Collider& other) override;

 private:
  bool ReportTarget(hp::GameObject& g);
};
