/*
 * A shot is a single timed flight. The launch places, turns and wakes the object, each frame sets
 * the same velocity again, and a delayed ShootOver ends the spray and puts the object away. That
 * pending call is also what marks a flight as on, both for a new shot and for destruction.
 */
#include "game/npc/Item_DOdiv.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/Sing_Game.h"

namespace {
void enableSpray(bool on) {
  if (Sing_Game* d = Sing_Game::This(); d && d->canvasGame) d->canvasGame->MY_EnableSpray(on);
}
}  // namespace

Item_DOdiv::Item_DOdiv() { expose("ShootOver", [this] { ShootOver(); }); }

void Item_DOdiv::awake() {
  rbody = gameObject().getComponent<hp::Rigidbody>();
  auto& kids = transform().children();
  if (!kids.empty()) spraySprite = &kids.front()->gameObject();
}

void Item_DOdiv::MY_Shoot(hp::Vec3 startPos, hp::Vec3 _dir) {
  cancelInvoke("ShootOver");
  transform().setPosition(startPos);
  if (Sing_Game* d = Sing_Game::This(); d && d->teacherContr) {
    hp::Vec3 teacher = d->teacherContr->transform().position();
    // Aiming at the shot's own height keeps the turn level. A teacher on the very same point gives
    // no direction to look in, so the old rotation stays.
    teacher.y = startPos.y;
    if (!hp::samePoint(teacher, startPos)) transform().lookAt(teacher);
  }
  gameObject().setActive(true);
  // A hit in a flight cut short by this shot has left the sprite hidden.
  if (spraySprite) spraySprite->setActive(true);
  direction = _dir * speed;
  setEnabled(true);
  invoke("ShootOver", shootTime);
}

void Item_DOdiv::update() {
  if (rbody) rbody->setVelocity(direction);
}

void Item_DOdiv::onTriggerEnter(hp::Collider& other) {
  if (!other.gameObject().compareTag("Teacher")) return;
  if (spraySprite) spraySprite->setActive(false);
  enableSpray(true);
}

void Item_DOdiv::ShootOver() {
  enableSpray(false);
  setEnabled(false);
  gameObject().setActive(false);
  if (spraySprite) spraySprite->setActive(true);
}

void Item_DOdiv::onDestroy() {
  if (!engine().tearingDown() && IsFlying()) enableSpray(false);
}
