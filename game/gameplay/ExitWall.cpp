/*
 * Switches a wall's renderer and collider with one flag, keeping both in step.
 */
#include "game/gameplay/ExitWall.h"

void ExitWall::EnableWall(bool _isOn) {
  wallRenderer->setEnabled(_isOn);
  wallCollider->setEnabled(_isOn);
}
