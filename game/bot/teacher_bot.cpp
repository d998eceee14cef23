#include "game/bot/teacher_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/replay/recorder.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/Sing_Game.h"

namespace hp::bot {
namespace {

constexpr std::uint64_t kSeedSalt = 0x9e3779b97f4a7c15ull;  // keeps the bot's draws apart from the game's
constexpr float kBodyRadius = 0.4f;        // the teacher's half width, for sight lines it can walk
constexpr float kNearCorner = 0.3f;        // path corners closer than this are already reached
constexpr float kBlockedShare = 0.3f;      // a step that covered less of its length ran into something

float yawOf(Vec3 v) { return std::atan2(v.x, v.z) * kRad2Deg; }

bool clearLine(const PhysicsWorld& physics, Vec3 from, Vec3 to) {
  Vec3 d = to - from;
  d.y = 0;
  float len = glm::length(d);
  if (len < 1e-3f) return true;
  Vec3 dir = d / len;
  Vec3 side = Vec3{dir.z, 0, -dir.x} * kBodyRadius;
  for (Vec3 offset : {Vec3{0}, side, -side})
    if (physics.raycast(from + offset, dir, len)) return false;
  return true;
}

bool sprayed(const Sing_Game& d) {
  const GameObject* spray = d.canvasGame ? d.canvasGame->sprayWindow.get() : nullptr;
  return spray && spray->activeInHierarchy();
}

}  // namespace

TeacherBot::TeacherBot(std::uint64_t seed, BotSkill skill) : skill_(skill), seed_(seed), random_(seed ^ kSeedSalt) {}

void TeacherBot::start() {
  reaction_ = random_.range(skill_.reactionMin, skill_.reactionMax);
  jitter_ = random_.range(-skill_.aimJitter, skill_.aimJitter);
  if (Sing_Game* d = Sing_Game::This()) {
    hands_.act(engine(), *d, Act::AutoStepOff, ActPhase::Start);  // steps when aimed, not whenever the gauge is full
    lastStop_ = d->teacherContr->transform().position();
  }
}

void TeacherBot::update() {
  Sing_Game* d = Sing_Game::This();
  if (!d || d->IsOver() || !d->teacherContr || !d->studentContr) return;
  Transform& teacher = d->teacherContr->transform();
  // A player re-judges the way a few times a second, except while soda covers the screen: then they
  // keep going where they last saw the student go.
  if (time().unscaledTime >= nextAimAt_ && !sprayed(*d)) {
    aim_ = aimPoint(*d);
    nextAimAt_ = time().unscaledTime + skill_.aimPeriod;
  }
  Vec3 to = aim_ - teacher.position();
  float error = deltaAngle(yawOf(teacher.forward()), yawOf(to) + jitter_);
  steer(*d, error);
  tapWhenReady(*d, error);
}

// Where the student will be by the time a step could reach it; round the corner of the walking path
// when a wall is in the way or the last step ran into one.
Vec3 TeacherBot::aimPoint(Sing_Game& d) {
  Vec3 teacher = d.teacherContr->transform().position();
  StudentAI& student = *d.studentContr;
  Vec3 target = student.transform().position();
  float stepLength = std::max(0.5f, d.teacherContr->moveSpeed * d.teacherMoveTime);
  float pace = stepLength / (d.teacherMoveTime + d.TeacherCurrentMoveDelay());
  float lead = std::min(skill_.leadSeconds, distance(teacher, target) / std::max(pace, 0.5f));
  if (student.navMeshAgent) target += student.navMeshAgent->velocity() * lead;

  Vec3 up{0, skill_.rayHeight, 0};
  auto& physics = engine().system<PhysicsWorld>();
  if (!lastStepBlocked_ && clearLine(physics, teacher + up, target + up)) return target;
  NavMesh* mesh = engine().system<NavigationSystem>().mesh();
  if (!mesh) return target;
  for (Vec3 corner : mesh->findPath(teacher, target))
    if (distance(Vec3{corner.x, teacher.y, corner.z}, teacher) > kNearCorner) return corner;
  return target;
}

void TeacherBot::steer(Sing_Game& d, float error) {
  if (std::fabs(error) <= skill_.aimTolerance)
    hands_.act(engine(), d, Act::Release, ActPhase::Update);
  else
    hands_.act(engine(), d, error > 0 ? Act::TurnRight : Act::TurnLeft, ActPhase::Update);
}

void TeacherBot::awake() {
  if (auto* recorder = engine().findSystem<replay::Recorder>()) recorder->noteAgentOn(seed_);
}

void TeacherBot::onDisable() {
  if (Sing_Game* d = Sing_Game::This()) hands_.act(engine(), *d, Act::Release, ActPhase::Between);
}

void TeacherBot::onDestroy() {
  if (auto* recorder = engine().findSystem<replay::Recorder>()) recorder->noteAgentOff();
}

void TeacherBot::tapWhenReady(Sing_Game& d, float error) {
  Rule& rule = *d.rule;
  bool full = rule.ruleFillImage->fillAmount() >= 1 && rule.stepButton->interactable();
  Vec3 here = d.teacherContr->transform().position();
  if (!full) {
    if (tappedThisFill_) {  // the step just ended: did it get anywhere?
      float expected = d.teacherContr->currentSpeed * d.teacherMoveTime;
      lastStepBlocked_ = expected > 0 && distance(here, lastStop_) < kBlockedShare * expected;
      lastStop_ = here;
    }
    tappedThisFill_ = false;
    fullSince_ = -1;
    return;
  }
  if (tappedThisFill_) return;
  double now = time().unscaledTime;
  if (fullSince_ < 0) fullSince_ = now;
  double waited = now - fullSince_;
  bool aimed = std::fabs(error) <= skill_.aimTolerance;
  if (!(aimed && waited >= reaction_) && waited < skill_.longestHold) return;
  lastStop_ = here;
  hands_.act(engine(), d, Act::Tap, ActPhase::Update);
  tappedThisFill_ = true;
  ++steps_;
  reaction_ = random_.range(skill_.reactionMin, skill_.reactionMax);
  jitter_ = random_.range(-skill_.aimJitter, skill_.aimJitter);
}

}  // namespace hp::bot
