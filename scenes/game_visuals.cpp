#include "scenes/game_visuals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera_dolly.h"
#include "engine/gfx/figure.h"
#include "game/gameplay/Sing_Game.h"
#include "game/input/key_controls.h"

namespace hp::scenes {
namespace {

// ---- the look of the pieces, world units and degrees ----
constexpr float kCameraPitch = 14;         // the game camera looks this far down from the teacher's forward
constexpr float kCameraFov = 75;           // vertical: wide enough to see the corridor past the teacher
constexpr float kInsideTeacher = 0.6f;     // a camera nearer the rig's near point than this is close over the teacher's head
constexpr float kArrowHeight = 2.05f;      // just over the teacher's head, under the camera
// A wall behind the teacher pulls the camera down its rig's line into the head and the arrow; it
// stays this far over the arrow instead, well clear of its near plane.
constexpr float kCameraOverArrow = 0.3f;
constexpr float kArrowSize = 0.55f;
constexpr Vec3 kNotebookAt{0, 1.0f, 0};    // desk height
constexpr Vec2 kNotebookSize{0.5f, 0.66f};
constexpr Vec3 kGiftAt{0, 0.5f, 0};
constexpr Vec2 kGiftSize{0.8f, 0.8f};
constexpr float kBobHeight = 0.07f, kBobPeriod = 2.2f;  // seconds of game time for one float up and down

// Floats a picture gently up and down where it was put, each in a phase of its own place.
class Bob : public Component {
 public:
  void start() override {
    rest_ = transform().localPosition();
    Vec3 p = transform().position();
    phase_ = p.x * 0.7f + p.z * 1.3f;
  }
  void update() override {
    float a = float(time().time) * 6.2831853f / kBobPeriod + phase_;
    transform().setLocalPosition(rest_ + Vec3{0, kBobHeight * std::sin(a), 0});
  }

 private:
  Vec3 rest_{0};
  float phase_ = 0;
};

// A notebook shows while it lies on the student's route: gone once collected, back when the extra
// notebook item returns it.
class NotebookPicture : public Component {
 public:
  Ref<StudentAI> student;
  Ref<SpriteRenderer> picture;

  void lateUpdate() override {
    if (picture) picture->setEnabled(onRoute());
  }

 private:
  bool onRoute() const {
    if (!student || student->state != StudentState::ToNotebook) return false;
    const auto& left = student->RemainingTargets();
    Vec3 here = transform().position();
    return std::any_of(left.begin(), left.end(), [&](Vec3 p) { return samePoint(p, here); });
  }
};

// The game camera's own part: its first distance before anyone steers, and no teacher drawn while
// a wall behind has pulled the camera in close over the teacher's head.
class ChaseCamera : public Component {
 public:
  Ref<CameraMove> cameraMove;
  Ref<CameraDolly> dolly;
  Ref<FigureRenderer> teacherFigure;

  void start() override {
    if (cameraMove) cameraMove->MY_CheckDistance();
  }
  void lateUpdate() override {
    if (dolly && teacherFigure) teacherFigure->setEnabled(dolly->distance() >= kInsideTeacher);
  }
};

// The figure takes the place of the placeholder box the scene gave the character.
FigureRenderer& figure(GameObject& g, const char* kind) {
  if (auto* box = g.getComponent<MeshRenderer>()) box->setEnabled(false);
  auto& f = g.addComponent<FigureRenderer>();
  f.kind = kind;
  return f;
}

GameObject& picture(Engine& e, GameObject& parent, const char* sprite, Vec3 at, Vec2 size) {
  if (auto* box = parent.getComponent<MeshRenderer>()) box->setEnabled(false);
  GameObject& g = e.createObject("Picture", &parent);
  g.transform().setLocalPosition(at);
  auto& s = g.addComponent<SpriteRenderer>();
  s.sprite = sprite;
  s.size = size;
  g.addComponent<Bob>();
  return g;
}

void characters(Sing_Game& director) {
  director.teacherContr->figure = &figure(director.teacherContr->gameObject(), "teacher");
  FigureRenderer& student = figure(director.studentContr->gameObject(), "student");
  // The material's colour would tint the student's own; its hue angle turns the shirt's.
  if (director.studentMat) director.studentMat->color = {};
  student.material = director.studentMat;
}

// Flat on the doorway, the whole gap of the wall: along the grid's columns when the cell left of the
// doorway's first one is solid (the wall it is in), else along its rows.
void doors(const level::LevelObjects& objects, const level::LevelData& level) {
  for (std::size_t i = 0; i < objects.doors.size(); ++i) {
    const level::CellRect& cells = level.doors[i];
    auto* sprite = objects.doors[i]->getComponent<SpriteRenderer>();
    if (!sprite) continue;
    bool alongColumns = !level::walkable(level.tile({cells.min.col - 1, cells.min.row}));
    sprite->size = {float(alongColumns ? cells.cols : cells.rows) * level.cellSize, level.wallHeight};
    sprite->offset = {0, level.wallHeight / 2, 0};
    sprite->yaw = alongColumns ? 0 : 90;
  }
}

void notebooksAndGifts(Engine& e, const level::LevelObjects& objects, StudentAI& student) {
  for (const Ref<GameObject>& book : objects.notebooks) {
    if (!book) continue;
    auto& view = book->addComponent<NotebookPicture>();
    view.student = &student;
    view.picture = picture(e, *book, "notebook", kNotebookAt, kNotebookSize).getComponent<SpriteRenderer>();
  }
  for (const Ref<GameObject>& gift : objects.pickups)
    if (gift) picture(e, *gift, "gift", kGiftAt, kGiftSize);
}

void arrow(GameObject& arrow) {
  arrow.transform().setLocalPosition({0, kArrowHeight, 0});
  if (auto* s = arrow.getComponent<SpriteRenderer>()) s->size = {kArrowSize, kArrowSize};
}

void camera(const level::LevelObjects& objects, Sing_Game& director) {
  GameObject* cam = objects.cameraFar ? objects.cameraFar->find("Main Camera") : nullptr;
  if (!cam || !director.cameraMove) return;
  cam->setParent(objects.cameraRig.get(), false);
  cam->transform().setLocalPosition(objects.cameraFar->transform().localPosition());
  cam->transform().setLocalEulerAngles({kCameraPitch, 0, 0});
  if (auto* lens = cam->getComponent<Camera>()) lens->fieldOfView = kCameraFov;
  auto& dolly = cam->addComponent<CameraDolly>();
  dolly.animator = director.cameraMove->anim;
  dolly.nearPoint = objects.cameraNear;
  dolly.farPoint = objects.cameraFar;
  dolly.minRise = std::max(0.0f, kArrowHeight + kCameraOverArrow - objects.cameraNear->transform().localPosition().y);
  auto& view = cam->addComponent<ChaseCamera>();
  view.cameraMove = director.cameraMove;
  view.dolly = &dolly;
  view.teacherFigure = director.teacherContr->gameObject().getComponent<FigureRenderer>();
}

void keys(Engine& e, Sing_Game& director) {
  auto& k = e.createObject("KeyControls").addComponent<controls::KeyControls>();
  k.teacher = director.teacherContr;
  k.cameraMove = director.cameraMove;
  k.pointerControls = {director.touchPanel.get(), director.joystickX.get()};
  if (director.rule) k.stepButton = director.rule->stepButton;
  GameObject* hud = e.find("Canvas_Game");
  k.hud = hud;
  if (hud) k.pauseMenu = hud->find("PauseMenu");
  k.checkBindings();
}

}  // namespace

void dressGameScene(Engine& e, const level::LevelObjects& objects, const level::LevelData& level) {
  GameObject* holder = e.find("Sing_Game");
  Sing_Game* director = holder ? holder->getComponent<Sing_Game>() : nullptr;
  if (!director || !director->teacherContr || !director->studentContr) {
    log::error("game visuals: the scene has no director with a teacher and a student yet; nothing dressed");
    return;
  }
  characters(*director);
  doors(objects, level);
  notebooksAndGifts(e, objects, *director->studentContr);
  if (director->directionArrow) arrow(*director->directionArrow);
  camera(objects, *director);
  keys(e, *director);
}

}  // namespace hp::scenes
