/*
 * Loads the data of the "Game" scene and builds the scene from it. The loaders read and
 * range-check the tuning, then load the level it names and the characters' data. GameSceneBuilder
 * creates the objects in a fixed order, and its steps leave pointers in members for later steps:
 * the level and the HUD come early, and the director, Sing_Game, gathers the teacher, student,
 * story and HUD near the end.
 */
#include "scenes/game_scene.h"

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/gameplay/Boost.h"
#include "game/gameplay/CameraMove.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/Door.h"
#include "game/gameplay/ExitWall.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/JoystickX.h"
#include "game/gameplay/RoomEnter.h"
#include "game/gameplay/Rule.h"
#include "game/gameplay/Sing_Game.h"
#include "game/gameplay/Story_Game.h"
#include "game/gameplay/StudentAI.h"
#include "game/gameplay/StudentCallback.h"
#include "game/gameplay/TeacherController.h"
#include "game/gameplay/TouchPanel.h"
#include "scenes/game_layers.h"
#include "scenes/game_visuals.h"
#include "scenes/hud_screen.h"
#include "scenes/level/level_builder.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {
namespace {

// Three [min, max] pairs of whole seconds with min below max, by difficulty.
std::array<std::pair<int, int>, 3> mopTimer(const DataReader& r) {
  // The shape is checked first, here and again for each pair, so the indexed reads that follow
  // have an element to find.
  r.requireList("mop.timer", 3, "[min, max] pairs");
  std::array<std::pair<int, int>, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string at = "mop.timer[" + std::to_string(i) + "]";
    r.requireList(at, 2, "whole seconds, min below max");
    // Capped at 3599 because the maximum must be at least lo + 1: with lo = 3599, exactly 3600 is
    // left for it.
    auto lo = r.integer(at + "[0]", 0, 3599);
    out[i] = {int(lo), int(r.integer(at + "[1]", lo + 1, 3600))};
  }
  return out;
}

std::array<float, 3> byDifficulty(const DataReader& r, std::string_view path, double min, double max) {
  auto v = r.numbers(path, 3, min, max);
  return {float(v[0]), float(v[1]), float(v[2])};
}

std::vector<float> delays(const DataReader& r, std::string_view path) {
  constexpr double kShortest = 0.01;  // a zero delay would fill the gauge in no time at all
  auto v = r.numbers(path, 7, kShortest, 60);
  return {v.begin(), v.end()};
}

}  // namespace

// One read depends on another: hud.distance_max takes its lower bound from
// student.room_enter_min_distance, which must have been read by then.
ChaseTuning loadChaseTuning(const std::filesystem::path& file) {
  DataReader r(file);
  auto real = [&](std::string_view path, double min, double max) { return float(r.number(path, min, max)); };
  constexpr double kFarthest = 1000;  // world units: more than across the largest level
  ChaseTuning c;
  c.levelFile = r.dataPath("level", file.parent_path());
  c.teacherMoveTime = real("director.teacher_move_time", 0.05, 10);
  c.visionDistance = int(r.integer("director.vision_distance", 0, 1000));
  c.teacherMoveSpeed = real("teacher.move_speed", 0, 100);
  c.teacherRadius = real("teacher.radius", 0.1, 1.5);
  c.studentSpeed = byDifficulty(r, "student.speed", 0, 30);
  c.studentStaminaSpeed = byDifficulty(r, "student.stamina_speed", 0, 30);
  // Stops one short of kFarthest so that distanceMax below keeps a valid range: 999 here still
  // allows 1000 there.
  c.roomEnterMinDistance = real("student.room_enter_min_distance", 0, kFarthest - 1);
  c.studentAcceleration = real("student.acceleration", 0.1, 100);
  c.studentAngularSpeed = real("student.angular_speed", 1, 3600);
  c.studentRadius = real("student.radius", 0.1, 1.5);
  c.studentAvoidance = readAvoidance(r, "student.avoidance");
  c.delays = {delays(r, "delays.easy"), delays(r, "delays.normal"), delays(r, "delays.hard")};
  c.mopTimer = mopTimer(r);
  c.boostSlowTime = real("boost.slow_time", 0, 600);
  c.boostSlowSpeedTeacher = real("boost.slow_speed_teacher", 0, 100);
  c.boostSlowSpeedStudent = real("boost.slow_speed_student", 0, 30);
  c.boostFreezeTime = real("boost.freeze_time", 0, 600);
  c.teacherFreeze = r.text("texts.teacher_freeze");
  c.teacherSlow = r.text("texts.teacher_slow");
  c.studentFreeze = r.text("texts.student_freeze");
  c.studentSlow = r.text("texts.student_slow");
  c.distanceMax = real("hud.distance_max", c.roomEnterMinDistance + 1, kFarthest);
  return c;
}

GameSceneData loadGameSceneData(const std::filesystem::path& dataRoot, bool dev) {
  GameSceneData d;
  // Loaded first, because the level's path comes out of it.
  d.tuning = loadChaseTuning(dataRoot / "tuning.toml");
  d.level = level::loadLevel(dataRoot / d.tuning.levelFile);
  d.npc = loadNpcTuning(dataRoot / "npc.toml");
  d.dev = dev;
  return d;
}

namespace {

using namespace kit;

// The scene's pieces in creation order; the teacher is created before the director, so its start
// runs first too (its body is looked up even earlier, in its awake).
class GameSceneBuilder {
 public:
  // Keeps references, not copies, so the data must outlive the builder. t_ is a shortcut to the
  // tuning inside the same data.
  GameSceneBuilder(Engine& e, const GameSceneData& data) : e_(e), d_(data), t_(data.tuning) {}

  // The order follows what each step needs: hud() the level, teacher() the return button and the
  // level's camera rig, student() the notebook counter, and director() the pointers left by the
  // steps before it.
  void build() {
    setGameLayerRules(e_.system<PhysicsWorld>());
    lv_ = level::buildLevel(e_, d_.level);
    gameplayManager();
    hud();
    teacher();
    student();
    story();
    levelObjects();
    director();
    if (d_.characters) buildNpcs(e_, lv_, d_.npc);
    dressGameScene(e_, lv_, d_.level);
  }

 private:
  void gameplayManager() {
    auto& m = e_.createObject("GameplayManager").addComponent<GameplayManager>();
    m.roomEnterMinDistance = t_.roomEnterMinDistance;
    m.studentSpeed.assign(t_.studentSpeed.begin(), t_.studentSpeed.end());
    m.studentStaminaSpeed.assign(t_.studentStaminaSpeed.begin(), t_.studentStaminaSpeed.end());
    m.teacherSpeedEasy = t_.delays[0];
    m.teacherSpeedNormal = t_.delays[1];
    m.teacherSpeedHard = t_.delays[2];
    // Appends, so it relies on the new component's list being empty; the speed lists above use
    // assign, which replaces what was there.
    for (auto [lo, hi] : t_.mopTimer) m.mopMinMaxTimer.push_back({lo, hi});
    m.boostSlowTime = t_.boostSlowTime;
    m.boostSlowSpeedTeacher = t_.boostSlowSpeedTeacher;
    m.boostSlowSpeedStudent = t_.boostSlowSpeedStudent;
    m.boostFreezeTime = t_.boostFreezeTime;
    m.teacherFreeze = t_.teacherFreeze;
    m.teacherSlow = t_.teacherSlow;
    m.studentFreeze = t_.studentFreeze;
    m.studentSlow = t_.studentSlow;
  }

  // The pointers are kept for later steps: the return button for teacher(), the notebook counter
  // for student() and the other four for director().
  void hud() {
    HudScreen s = buildHudScreen(e_, lv_, t_.distanceMax);
    hud_ = s.hud;
    touchPanel_ = s.touchPanel;
    joystick_ = s.joystick;
    rule_ = s.rule;
    returnButton_ = s.returnButton;
    notebookTotal_ = s.notebookTotal;
  }

  // A box from the object's origin up to a height of 2 and as wide as the collider: a radius of
  // 0.4 gives 0.8 by 2 by 0.8. The origin is therefore at the feet.
  static void addBody(GameObject& g, Color color, float radius) {
    Mesh m;
    m.addBox({0, 1, 0}, {radius * 2, 2, radius * 2}, color);
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(std::move(m));
    r.material = std::make_shared<Material>(g.name(), color);
  }

  void teacher() {
    GameObject& g = e_.createObject("Teacher");
    g.setTag("Teacher");
    g.setLayer(kCharactersLayer);
    // Takes the second spawn point, so the level must have at least two.
    g.transform().setPosition(lv_.teacherSpawns[1]->transform().position());
    auto& body = g.addComponent<Rigidbody>();
    body.setUseGravity(false);
    // With gravity off and height and rotation frozen, physics can push the teacher only across
    // the floor and cannot tip it over.
    body.setConstraints(Freeze::PositionY | Freeze::Rotation);
    auto& capsule = g.addComponent<CapsuleCollider>();
    capsule.setRadius(t_.teacherRadius);
    capsule.setHeight(2);
    // Half the height is 1, so the lowest point of the capsule sits at 0.05.
    capsule.setCenter({0, 1.05f, 0});  // just clear of the floor: no contact with the ground every step
    addBody(g, {0.2f, 0.35f, 0.8f, 1}, t_.teacherRadius);
    auto& tc = g.addComponent<TeacherController>();
    tc.moveSpeed = t_.teacherMoveSpeed;
    tc.debugKeys = d_.dev;
    tc.ruleAnim = &g.addComponent<Animator>();
    auto& clap = g.addComponent<AudioSource>();
    clap.clip = e_.system<AudioSystem>().clip("clap");
    tc.clapAudio = &clap;
    // The obstacles are objects of their own and not children of the teacher, so they do not
    // follow when it moves. Both start at its position, switched off, and TeacherController gets
    // the pointers to them.
    for (int i = 0; i < 2; ++i) {
      GameObject& o = e_.createObject("Teacher Obstacle " + std::to_string(i));
      o.transform().setPosition(g.transform().position());
      auto& ob = o.addComponent<NavMeshObstacle>();
      ob.radius = t_.teacherRadius;
      ob.height = 2;
      ob.setEnabled(false);
      tc.obstacleTFrom[std::size_t(i)] = &o;
      tc.obstacle[std::size_t(i)] = &ob;
    }
    onClick(*returnButton_, tc, "UA_ReturnRotation");
    teacher_ = &tc;
    cameraRig(g);
    GameObject& arrow = e_.createObject("DirectionArrow", &g);
    arrow.transform().setLocalPosition({0, 2.4f, 0});
    auto& sprite = arrow.addComponent<SpriteRenderer>();
    sprite.sprite = "arrow";
    sprite.billboard = false;
    arrow_ = &arrow;
  }

  // Hangs the level's rig under the teacher and puts the camera at the rig's far point. The
  // teacher must already stand at its spawn, since the point to look at is worked out from its
  // position.
  void cameraRig(GameObject& teacher) {
    GameObject& rig = *lv_.cameraRig;
    rig.setParent(&teacher, false);
    auto& cm = rig.addComponent<CameraMove>();
    cm.anim = &rig.addComponent<Animator>();
    cm.nearPoint = lv_.cameraNear.get();
    cm.farPoint = lv_.cameraFar.get();
    GameObject& cam = e_.createObject("Main Camera", lv_.cameraFar.get());
    cam.addComponent<Camera>();
    // With the teacher at (10, 0, 5), the point looked at is (10, 1.2, 9). The offset is along
    // world axes, so the teacher's rotation plays no part.
    cam.transform().lookAt(teacher.transform().position() + Vec3{0, 1.2f, 4});  // over the shoulder, ahead
    cameraMove_ = &cm;
  }

  void student() {
    GameObject& g = e_.createObject("Student");
    g.setTag("Student");
    g.setLayer(kCharactersLayer);
    g.transform().setPosition(lv_.studentStart->transform().position());
    auto& agent = g.addComponent<NavMeshAgent>();
    agent.acceleration = t_.studentAcceleration;
    agent.angularSpeed = t_.studentAngularSpeed;
    agent.radius = t_.studentRadius;
    agent.obstacleAvoidance = t_.studentAvoidance;
    agent.height = 2;
    // Kinematic, so contacts and forces do not move the body and the NavMeshAgent keeps control of
    // the position.
    g.addComponent<Rigidbody>().setKinematic(true);
    auto& sensor = g.addComponent<CapsuleCollider>();
    sensor.setTrigger(true);
    sensor.setRadius(t_.studentRadius);
    sensor.setHeight(2);
    sensor.setCenter({0, 1, 0});
    addBody(g, {0.9f, 0.35f, 0.25f, 1}, t_.studentRadius);
    // The renderer exists only after addBody. The material is shared with it, so a change made
    // through the director's pointer shows on the student's body.
    studentMat_ = g.getComponent<MeshRenderer>()->material;
    auto& ai = g.addComponent<StudentAI>();
    ai.navMovePointsParent = lv_.notebooksParent;
    ai.exitNavMovePointsParent = lv_.exitsParent;
    ai.textCountNotebooks = notebookTotal_;
    g.addComponent<StudentCallback>().studentController = &ai;
    student_ = &ai;
  }

  void story() {
    GameObject& g = e_.createObject("Story_Game");
    auto& story = g.addComponent<Story_Game>();
    auto& sound = g.addComponent<AudioSource>();
    sound.clip = e_.system<AudioSystem>().clip("notebook");
    story.getBookAudio = &sound;
    // Renderer and collider are looked up on the wall objects the level already has, so ExitWall
    // works on those and adds none of its own.
    for (auto& wallObject : lv_.exitWalls) {
      auto& wall = wallObject->addComponent<ExitWall>();
      wall.wallRenderer = wallObject->getComponent<MeshRenderer>();
      wall.wallCollider = wallObject->getComponent<BoxCollider>();
      story.exitWalls.push_back(&wall);
    }
    GameObject& roffs = e_.createObject("Roffs");
    roffs.setActive(false);
    story.roffs = &roffs;
    story_ = &story;
  }

  void levelObjects() {
    auto& audio = e_.system<AudioSystem>();
    for (auto& g : lv_.doors) {
      auto& sprite = g->addComponent<SpriteRenderer>();
      sprite.sprite = "door_closed";
      sprite.billboard = false;
      g->addComponent<AudioSource>();
      auto& door = g->addComponent<Door>();
      door.closeDoorImage = "door_closed";
      door.openDoorImage = "door_open";
      sprite.spareSprites = {door.openDoorImage};
      door.soundOpen = audio.clip("door_open");
      door.soundClose = audio.clip("door_close");
    }
    for (auto& g : lv_.roomEntrances) g->addComponent<RoomEnter>();
    for (auto& g : lv_.pickups) g->addComponent<Boost>();
  }

  // Copies the pointers as they are at this moment, so a step moved behind this one would leave a
  // null in the director.
  void director() {
    auto& d = e_.createObject("Sing_Game").addComponent<Sing_Game>();
    d.storyGame = story_;
    d.teacherContr = teacher_;
    d.teacherMoveTime = t_.teacherMoveTime;
    d.directionArrow = arrow_;
    d.cameraMove = cameraMove_;
    d.studentContr = student_;
    d.visionDistance = t_.visionDistance;
    d.canvasGame = hud_;
    d.touchPanel = touchPanel_;
    d.joystickX = joystick_;
    d.rule = rule_;
    d.studentMat = studentMat_;
    d.teacherSpawnPoints.assign(lv_.teacherSpawns.begin(), lv_.teacherSpawns.end());
    d.giftsContainer = lv_.giftsContainer;
  }

  Engine& e_;
  const GameSceneData& d_;
  const ChaseTuning& t_;
  level::LevelObjects lv_;
  // Null until the step that sets them has run. These pointers own nothing; they only carry
  // objects from one step to the next.
  TouchPanel* touchPanel_ = nullptr;
  JoystickX* joystick_ = nullptr;
  Canvas_Game* hud_ = nullptr;
  ui::Text* notebookTotal_ = nullptr;
  Rule* rule_ = nullptr;
  ui::Button* returnButton_ = nullptr;
  TeacherController* teacher_ = nullptr;
  CameraMove* cameraMove_ = nullptr;
  GameObject* arrow_ = nullptr;
  StudentAI* student_ = nullptr;
  std::shared_ptr<Material> studentMat_;
  Story_Game* story_ = nullptr;
};

}  // namespace

// The builder is a temporary and is gone when this statement ends, while the objects it created
// stay with the engine.
void buildGameScene(Engine& e, const GameSceneData& data) { GameSceneBuilder(e, data).build(); }

}  // namespace hp::scenes
