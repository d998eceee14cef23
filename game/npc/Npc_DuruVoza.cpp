/*
 * Drives one agent between roaming, rushing and playing, with the route's aim as the shared
 * target. Reached or stranded waypoints are replaced only in MovePoints, while a rush runs a
 * routine that keeps moving the aim to the student. A game stops that routine and goes on through
 * delayed calls, EndPlaying and then RelaxEnd. Being caught by the mop switches the agent off, and
 * a timer or the release, whichever comes first, switches it on again.
 */
#include "game/npc/Npc_DuruVoza.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Sing_Game.h"

namespace {
bool isStudent(const hp::Collider& other) { return other.gameObject().compareTag("Student"); }
}  // namespace

// The delayed calls below refer to these methods by name, so the strings must match those given to
// invoke and cancelInvoke.
Npc_DuruVoza::Npc_DuruVoza() {
  expose("EndPlaying", [this] { EndPlaying(); });
  expose("RelaxEnd", [this] { RelaxEnd(); });
  expose("ActivateNavAgent", [this] { ActivateNavAgent(); });
  expose("AudioRandom", [this] { AudioRandom(); });
}

void Npc_DuruVoza::start() {
  route.Collect(movingPointsParent.get());
  if (Sing_Game* d = Sing_Game::This(); d && d->studentContr) studentTarger = &d->studentContr->gameObject();
  currentState = DuruVozaState::MovePoints;
  navMeshAgent->speed = navSpeed;
  SetRandomTarger();
  StartAudioRandom();
}

// A waypoint it cannot get to is given up for another.
void Npc_DuruVoza::update() {
  if (currentState != DuruVozaState::MovePoints) {
    route.Settle();
    return;
  }
  if (route.Stranded(*navMeshAgent, time().time)) SetRandomTarger();
}

void Npc_DuruVoza::onDestroy() {
  // A pending EndPlaying means a game is on and the student still has to be told of its end.
  if (!engine().tearingDown() && isInvoking("EndPlaying")) StudentPlay(false);
}

void Npc_DuruVoza::StartAudioRandom() {
  // The interval is drawn once and then kept: a draw of 38 gives sounds 40, 78 and 116 seconds
  // from now.
  invokeRepeating("AudioRandom", kAudioFirst, float(engine().random().range(kAudioEveryMin, kAudioEveryMax)));
}

void Npc_DuruVoza::MY_MarkerEnter(hp::Vec3 _pos) {
  if (route.IsAim(_pos) && currentState == DuruVozaState::MovePoints) SetRandomTarger();
}

void Npc_DuruVoza::MY_ZoneEnter(hp::Collider& other) {
  // Further entries during a rush are ignored, so the running routine is not restarted.
  if (!isStudent(other) || currentState == DuruVozaState::StudentRush) return;
  StopRush();
  rushCoroutine = startRoutine("MoveToTarget", MoveToTarget());
  currentState = DuruVozaState::StudentRush;
}

void Npc_DuruVoza::MY_ZoneExit(hp::Collider& other) {
  if (!isStudent(other) || currentState != DuruVozaState::StudentRush) return;
  StopRush();
  currentState = DuruVozaState::MovePoints;
  SetRandomTarger();
}

void Npc_DuruVoza::MY_ZoneStay(hp::Collider&) {}

// A student destroyed meanwhile ends the rush; its leaving the zone turns the NPC back to its route.
hp::Routine Npc_DuruVoza::MoveToTarget() {
  while (studentTarger) {
    // This overwrites the aim as well, so the exit from the zone and the end of a game both draw a
    // new waypoint.
    SetTarget(studentTarger->transform().position());
    co_await hp::WaitSeconds{kRushRetarget};
  }
}

void Npc_DuruVoza::StopRush() {
  if (rushCoroutine) stopRoutine(rushCoroutine);
  rushCoroutine = {};
}

void Npc_DuruVoza::StudentPlay(bool on) {
  if (Sing_Game* d = Sing_Game::This(); d && d->studentContr) d->studentContr->MY_DuruVozaPlay(on);
}

void Npc_DuruVoza::MY_GetPlay() {
  // Without a mop in between, a touch at 0 seconds ends the game at 5 and the rest at 35; touches
  // until then do nothing.
  if (isRelax) return;
  isRelax = true;
  npcZone->setActive(false);
  navMeshAgent->speed = 0;
  StudentPlay(true);
  // A routine left running would go on setting the student as the aim during the game.
  StopRush();
  invoke("EndPlaying", kPlaySeconds);
}

void Npc_DuruVoza::EndPlaying() {
  navMeshAgent->speed = navSpeed;
  currentState = DuruVozaState::MovePoints;
  SetRandomTarger();
  StudentPlay(false);
  invoke("RelaxEnd", kRelaxSeconds);
  // Drops the old repetition before a new one starts, so the next random sound comes a full 40
  // seconds after the game.
  cancelInvoke("AudioRandom");
  StartAudioRandom();
  audioSource->playOneShot(audioJumpEnd);
}

void Npc_DuruVoza::RelaxEnd() {
  isRelax = false;
  npcZone->setActive(true);
}

void Npc_DuruVoza::AudioRandom() { audioSource->playOneShot(randomAudio); }

void Npc_DuruVoza::MY_MopEnter(bool _isOn, hp::GameObject* _parent) {
  isMop = _isOn;
  if (_isOn) {
    StopRush();
    gameObject().setParent(_parent, true);
    if (_parent) transform().setPosition(_parent->transform().position());
    // With its agent off, it moves with its parent instead of walking its own path.
    navMeshAgent->setEnabled(false);
    invoke("ActivateNavAgent", float(engine().random().range(kMopMin, kMopMax)));
    // A rest that was running at the catch does not end on the way; the release starts a new full
    // one.
    cancelInvoke("RelaxEnd");
    return;
  }
  gameObject().setParent(nullptr, true);
  // Let go before the timer ran out, it must not have its agent restarted a second time.
  cancelInvoke("ActivateNavAgent");
  navMeshAgent->setEnabled(true);
  // While the agent was off, a new target was only stored in aimPoint, so it has to be sent now.
  navMeshAgent->setDestination(route.aimPoint);
  navMeshAgent->speed = navSpeed;
  currentState = DuruVozaState::MovePoints;
  npcZone->setActive(false);
  invoke("RelaxEnd", kRelaxSeconds);
}

// Breaks free after 5 to 9 seconds even if the mop has not let go. The agent is enabled first
// because the destination is set on it directly, without the check in SetTarget.
void Npc_DuruVoza::ActivateNavAgent() {
  navMeshAgent->setEnabled(true);
  gameObject().setParent(nullptr, true);
  navMeshAgent->setDestination(route.aimPoint);
}

void Npc_DuruVoza::SetRandomTarger() { route.SetRandomTarger(*navMeshAgent, engine().random()); }
void Npc_DuruVoza::SetTarget(hp::Vec3 _position) { route.SetTarget(*navMeshAgent, _position); }
