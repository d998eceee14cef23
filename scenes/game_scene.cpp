#include "scenes/game_scene.h"

#include <limits>
#include <memory>
#include <sstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/gameplay/Boost.h"
#include "game/gameplay/CameraMove.h"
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
#include "game/hud/Canvas_Game.h"
#include "scenes/game_layers.h"
#include "scenes/game_visuals.h"
#include "scenes/hud_screen.h"
#include "scenes/level/level_builder.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads one tuning file with errors that name the line of the value at fault.
class TuningReader {
 public:
  TuningReader(const std::filesystem::path& file) : file_(file), t_(loadToml(file)) {}

  float number(std::string_view path, float min, float max = kInf) const {
    auto node = require(path);
    auto v = node.value<double>();
    if (!v) fail(node, path, "must be a number");
    check(node, path, float(*v), min, max);
    return float(*v);
  }
  int integer(std::string_view path, int min, int max = std::numeric_limits<int>::max()) const {
    auto node = require(path);
    auto v = node.value_exact<std::int64_t>();
    if (!v) fail(node, path, "must be a whole number");
    check(node, path, float(*v), float(min), float(max));
    return int(*v);
  }
  std::string text(std::string_view path) const { return requireValue<std::string>(t_, file_, path); }

  std::vector<float> numbers(std::string_view path, std::size_t count, float min, float max = kInf) const {
    auto node = require(path);
    const toml::array* a = node.as_array();
    if (!a || a->size() != count) fail(node, path, "must be a list of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const toml::node& item : *a) {
      auto v = item.value<double>();
      toml::node_view<const toml::node> view{item};
      if (!v) fail(view, path, "must hold numbers only");
      check(view, path, float(*v), min, max);
      out.push_back(float(*v));
    }
    return out;
  }
  std::array<float, 3> byDifficulty(std::string_view path, float min) const {
    auto v = numbers(path, 3, min);
    return {v[0], v[1], v[2]};
  }
  // Three [min, max] pairs of whole seconds with min below max.
  std::array<std::pair<int, int>, 3> pairs(std::string_view path) const {
    auto node = require(path);
    const toml::array* a = node.as_array();
    if (!a || a->size() != 3) fail(node, path, "must be a list of 3 [min, max] pairs");
    std::array<std::pair<int, int>, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
      toml::node_view<const toml::node> view{a->at(i)};
      const toml::array* p = view.as_array();
      auto lo = p && p->size() == 2 ? p->at(0).value_exact<std::int64_t>() : std::nullopt;
      auto hi = p && p->size() == 2 ? p->at(1).value_exact<std::int64_t>() : std::nullopt;
      if (!lo || !hi || *lo < 0 || *lo >= *hi) fail(view, path, "pairs must be whole seconds [min, max] with min below max");
      out[i] = {int(*lo), int(*hi)};
    }
    return out;
  }

 private:
  toml::node_view<const toml::node> require(std::string_view path) const {
    auto node = t_.at_path(path);
    if (!node) throw DataError(file_.string() + ":1:1: missing value '" + std::string(path) + "'");
    return node;
  }
  void check(toml::node_view<const toml::node> node, std::string_view path, float v, float min, float max) const {
    if (v >= min && v <= max) return;
    std::ostringstream what;
    what << "must be ";
    if (max == kInf) what << "at least " << min;
    else what << "from " << min << " to " << max;
    fail(node, path, what.str() + ", not " + std::to_string(v));
  }
  [[noreturn]] void fail(toml::node_view<const toml::node> node, std::string_view path, const std::string& what) const {
    auto where = node.node()->source().begin;
    std::ostringstream out;
    out << file_.string() << ':' << where.line << ':' << where.column << ": '" << path << "' " << what;
    throw DataError(out.str());
  }

  std::filesystem::path file_;
  toml::table t_;
};

}  // namespace

ChaseTuning loadChaseTuning(const std::filesystem::path& file) {
  TuningReader r(file);
  constexpr float kPositiveDelay = 0.01f;  // a zero delay would fill the gauge in no time at all
  ChaseTuning c;
  c.levelFile = r.text("level");
  c.teacherMoveTime = r.number("director.teacher_move_time", 0.05f, 10);
  c.visionDistance = r.integer("director.vision_distance", 0, 1000);
  c.teacherMoveSpeed = r.number("teacher.move_speed", 0, 100);
  c.teacherRadius = r.number("teacher.radius", 0.1f, 1.5f);
  c.studentSpeed = r.byDifficulty("student.speed", 0);
  c.studentStaminaSpeed = r.byDifficulty("student.stamina_speed", 0);
  c.roomEnterMinDistance = r.number("student.room_enter_min_distance", 0);
  c.studentAcceleration = r.number("student.acceleration", 0.1f);
  c.studentAngularSpeed = r.number("student.angular_speed", 1);
  c.studentRadius = r.number("student.radius", 0.1f, 1.5f);
  c.delays = {r.numbers("delays.easy", 7, kPositiveDelay), r.numbers("delays.normal", 7, kPositiveDelay),
              r.numbers("delays.hard", 7, kPositiveDelay)};
  c.mopTimer = r.pairs("mop.timer");
  c.boostSlowTime = r.number("boost.slow_time", 0);
  c.boostSlowSpeedTeacher = r.number("boost.slow_speed_teacher", 0);
  c.boostSlowSpeedStudent = r.number("boost.slow_speed_student", 0);
  c.boostFreezeTime = r.number("boost.freeze_time", 0);
  c.teacherFreeze = r.text("texts.teacher_freeze");
  c.teacherSlow = r.text("texts.teacher_slow");
  c.studentFreeze = r.text("texts.student_freeze");
  c.studentSlow = r.text("texts.student_slow");
  c.distanceMax = r.number("hud.distance_max", c.roomEnterMinDistance + 1);
  return c;
}

GameSceneData loadGameSceneData(const std::filesystem::path& dataRoot, bool dev) {
  GameSceneData d;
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
  GameSceneBuilder(Engine& e, const GameSceneData& data) : e_(e), d_(data), t_(data.tuning) {}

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

  void hud() {
    HudScreen s = buildHudScreen(e_, lv_, t_.distanceMax);
    hud_ = s.hud;
    touchPanel_ = s.touchPanel;
    joystick_ = s.joystick;
    rule_ = s.rule;
    returnButton_ = s.returnButton;
    notebookTotal_ = s.notebookTotal;
  }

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
    g.transform().setPosition(lv_.teacherSpawns[1]->transform().position());
    auto& body = g.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(Freeze::PositionY | Freeze::Rotation);
    auto& capsule = g.addComponent<CapsuleCollider>();
    capsule.setRadius(t_.teacherRadius);
    capsule.setHeight(2);
    capsule.setCenter({0, 1.05f, 0});  // just clear of the floor: no contact with the ground every step
    addBody(g, {0.2f, 0.35f, 0.8f, 1}, t_.teacherRadius);
    auto& tc = g.addComponent<TeacherController>();
    tc.moveSpeed = t_.teacherMoveSpeed;
    tc.debugKeys = d_.dev;
    tc.ruleAnim = &g.addComponent<Animator>();
    auto& clap = g.addComponent<AudioSource>();
    clap.clip = e_.system<AudioSystem>().clip("clap");
    tc.clapAudio = &clap;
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

  void cameraRig(GameObject& teacher) {
    GameObject& rig = *lv_.cameraRig;
    rig.setParent(&teacher, false);
    auto& cm = rig.addComponent<CameraMove>();
    cm.anim = &rig.addComponent<Animator>();
    cm.nearPoint = lv_.cameraNear.get();
    cm.farPoint = lv_.cameraFar.get();
    GameObject& cam = e_.createObject("Main Camera", lv_.cameraFar.get());
    cam.addComponent<Camera>();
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
    agent.height = 2;
    g.addComponent<Rigidbody>().setKinematic(true);
    auto& sensor = g.addComponent<CapsuleCollider>();
    sensor.setTrigger(true);
    sensor.setRadius(t_.studentRadius);
    sensor.setHeight(2);
    sensor.setCenter({0, 1, 0});
    addBody(g, {0.9f, 0.35f, 0.25f, 1}, t_.studentRadius);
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
      door.soundOpen = audio.clip("door_open");
      door.soundClose = audio.clip("door_close");
    }
    for (auto& g : lv_.roomEntrances) g->addComponent<RoomEnter>();
    for (auto& g : lv_.pickups) g->addComponent<Boost>();
  }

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

void buildGameScene(Engine& e, const GameSceneData& data) { GameSceneBuilder(e, data).build(); }

}  // namespace hp::scenes
