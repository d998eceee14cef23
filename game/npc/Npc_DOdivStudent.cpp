/*
 * The decision to shoot and the shot are separate steps: a teacher entering the zone triggers one
 * random draw, and the stay reports then test the line of sight until a shot uses the decision up.
 * The shot also schedules the departure, which a new placement cancels.
 */
#include "game/npc/Npc_DOdivStudent.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/gameplay/Sing_Game.h"

namespace {
constexpr float kSameSpot = 0.00001f;
bool isTeacher(const hp::Collider& c) { return c.gameObject().compareTag("Teacher"); }
}  // namespace

Npc_DOdivStudent::Npc_DOdivStudent() { expose("MY_Disable", [this] { MY_Disable(); }); }

void Npc_DOdivStudent::MY_Enable(hp::Vec3 _pos) {
  cancelInvoke("MY_Disable");
  transform().setPosition(_pos);
  gameObject().setActive(true);
}

void Npc_DOdivStudent::MY_Disable() {
  cancelInvoke("MY_Disable");
  gameObject().setActive(false);
}

void Npc_DOdivStudent::MY_ZoneEnter(hp::Collider& other) {
  // The draw runs from 0 to 99, so 30 shoots on the draws 0 to 29, 0 never shoots and 100 always
  // does. Each entry draws afresh and replaces an unused decision.
  if (isTeacher(other)) isShoot = engine().random().range(0, 100) < shootRandomPersent;
}

// Out of sight (a wall between, too far, someone else first on the line) it looks again next step.
void Npc_DOdivStudent::MY_ZoneStay(hp::Collider& other) {
  Sing_Game* d = Sing_Game::This();
  if (!isTeacher(other) || !isShoot || !d || !d->teacherContr) return;
  const hp::Vec3 lift{0, kHandHeight, 0};
  hp::Vec3 from = transform().position() + lift;
  hp::Vec3 to = d->teacherContr->transform().position() + lift;
  auto hit = engine().system<hp::PhysicsWorld>().raycast(from, to - from, kSightRange);
  if (!hit || !hit->collider->gameObject().compareTag("Teacher")) return;
  // Cleared before the shot, so one entry gives at most one.
  isShoot = false;
  float length = hp::distance(from, to);
  // Dividing by a length near zero would give no usable direction.
  hp::Vec3 dir = length < kSameSpot ? hp::Vec3{0} : (to - from) / length;
  if (dOdiv) dOdiv->MY_Shoot(from, dir);
  invoke("MY_Disable", kLeaveAfterShot);
}

void Npc_DOdivStudent::MY_ZoneExit(hp::Collider&) {}
