#pragma once
// Playing with the keyboard (a gamepad arrives as the same keys): Left/Right or A/D turn the teacher
// as the steering slider does, at the full turn rate while held; Space is a tap on the step button;
// Escape opens the pause and closes it again. While a window covers the step button (the pause
// menu, the shop, the teleport map) Space and the arrows are left to the window's focus.
// The keys work beside whichever on-screen control the settings chose, and a finger on that control
// wins, so the teacher never turns twice in a frame.
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/gameplay/CameraMove.h"
#include "game/gameplay/IGetInput.h"
#include "game/gameplay/TeacherController.h"

namespace hp::controls {

class KeyControls : public IGetInput {
 public:
  Ref<TeacherController> teacher;
  Ref<CameraMove> cameraMove;
  std::vector<Ref<IGetInput>> pointerControls;  // the on-screen steering; while one is dragged, the keys rest
  Ref<ui::Button> stepButton;
  // The HUD's object: one of its components exposes "UA_OpenPause(true)" and "UA_OpenPause(false)".
  // Without a HUD Escape does nothing; a HUD without them is an error in the log.
  Ref<GameObject> hud;
  Ref<GameObject> pauseMenu;  // shown while paused; empty: Escape only ever opens the pause

  // A turn key is held.
  bool MY_IsDrag() override;
  // -1 left, 1 right, 0 with both or neither held: the snapping slider's values.
  float MY_GetDirection() override;

  // Logs a HUD that lacks the pause operations.
  void checkBindings() const;
  void update() override;

 private:
  bool windowOpen();
  void steer();
  void step();
  void pause();
};

}  // namespace hp::controls
