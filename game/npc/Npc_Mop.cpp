#include "game/npc/Npc_Mop.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Sing_Game.h"
#include "game/npc/Npc_DuruVoza.h"
#include "game/shell/MultiSceneManager.h"

namespace {
constexpr std::int32_t kPointsAfterFirst = 3;  // a trip visits four waypoints
}  // namespace

Npc_Mop::Npc_Mop() { expose("MY_EnableMop", [this] { MY_EnableMop(); }); }

void Npc_Mop::start() {
  route.Collect(movingPointsParent.get());
  const auto& timers = GameplayManager::This()->mopMinMaxTimer;
  std::size_t d = std::size_t(DifficultyIndex(MultiSceneManager::This()->GetDifficulty()));
  if (d < timers.size()) minMaxTimer = timers[d];
  invoke("MY_EnableMop", float(engine().random().range(minMaxTimer.x, minMaxTimer.y)));
}

// A waypoint it cannot get to is given up for another; a home it cannot get to is rested at from
// where it stands, so the trips go on.
void Npc_Mop::update() {
  bool walking = currentState == MopState::MovePoints || (currentState == MopState::MoveHome && !IsResting());
  if (!walking) {
    route.Settle();
    return;
  }
  if (!route.Stranded(*navMeshAgent, time().time)) return;
  if (currentState == MopState::MovePoints)
    SetRandomTarger();
  else
    Rest();
}

void Npc_Mop::lateUpdate() {
  if (!tformParent) return;
  tformParent->transform().setPosition(transform().position());
  tformParent->transform().setRotation(transform().rotation());
}

void Npc_Mop::onDisable() {
  if (engine().tearingDown()) return;
  for (Rider r : {Rider::Teacher, Rider::Student, Rider::DuruVoza}) Carry(r, false);
}

void Npc_Mop::MY_EnableMop() {
  audioSource->setEnabled(true);
  currentState = MopState::MovePoints;
  pointsLeft = kPointsAfterFirst;
  SetRandomTarger();
}

void Npc_Mop::MY_MarkerEnter(hp::Vec3 _pos) {
  if (!route.IsAim(_pos)) return;
  switch (currentState) {
    case MopState::MovePoints:
      if (pointsLeft > 0) {
        --pointsLeft;
        SetRandomTarger();
      } else {
        currentState = MopState::MoveHome;
        SetTarget(homePosition->transform().position());
      }
      break;
    case MopState::MoveHome:
      Rest();
      break;
    case MopState::None:
      break;
  }
}

// The home marker is reported again while the mop stands in it: one rest, one drawn time.
void Npc_Mop::Rest() {
  if (isInvoking("MY_EnableMop")) return;
  audioSource->setEnabled(false);
  invoke("MY_EnableMop", float(engine().random().range(minMaxTimer.x, minMaxTimer.y)));
}

std::optional<Npc_Mop::Rider> Npc_Mop::RiderOf(const hp::Collider& other) {
  const hp::GameObject& g = other.gameObject();
  if (g.compareTag("Teacher")) return Rider::Teacher;
  if (g.compareTag("Student")) return Rider::Student;
  if (g.compareTag("DuruVoza")) return Rider::DuruVoza;
  return std::nullopt;
}

void Npc_Mop::MY_ZoneEnter(hp::Collider& other) {
  if (auto r = RiderOf(other)) Carry(*r, true);
}

void Npc_Mop::MY_ZoneExit(hp::Collider& other) {
  if (auto r = RiderOf(other)) Carry(*r, false);
}

void Npc_Mop::MY_ZoneStay(hp::Collider& other) {
  if (!other.gameObject().compareTag("Teacher")) return;
  if (Sing_Game* d = Sing_Game::This(); d && d->cameraMove) d->cameraMove->MY_CheckDistance();
}

namespace {
// A character on its way out (its object being destroyed, its parts going one by one) is not told.
template <class T>
T* whole(const hp::Ref<T>& r) {
  T* c = r.get();
  return c && !c->gameObject().destroyed() ? c : nullptr;
}
}  // namespace

// Each catch is let go once: by the exit from the zone or by the mop's going, whichever comes first.
// A character destroyed in the zone is only forgotten.
void Npc_Mop::Carry(Rider rider, bool on) {
  bool& caught = inZone_[std::size_t(rider)];
  if (caught == on) return;
  caught = on;
  Sing_Game* d = Sing_Game::This();
  if (!d) return;
  hp::GameObject* parent = on ? tformParent.get() : nullptr;
  switch (rider) {
    case Rider::Teacher:
      if (TeacherController* t = whole(d->teacherContr)) t->MY_MopEnter(on, parent);
      break;
    case Rider::Student:
      if (StudentAI* s = whole(d->studentContr)) s->MY_MopEnter(on, parent);
      break;
    case Rider::DuruVoza:
      if (Npc_DuruVoza* n = whole(hp::refCast<Npc_DuruVoza>(d->duruVoza))) n->MY_MopEnter(on, parent);
      break;
  }
}

void Npc_Mop::SetRandomTarger() { route.SetRandomTarger(*navMeshAgent, engine().random()); }
void Npc_Mop::SetTarget(hp::Vec3 _position) { route.SetTarget(*navMeshAgent, _position); }
