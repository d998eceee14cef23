/*
 * Builds a test scene in code. `registerDemoScene` hands the engine a builder that makes the 3D
 * world, then the night vignette, then the canvas, whose toggle needs the vignette to exist. Small
 * helpers create the objects and return references for further setup, and four little components
 * move things from frame to frame. Some of these fetch a renderer or an image from their own
 * object without testing for it, so they must sit on an object that has one.
 */
#include "app/desktop/demo_scene.h"

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/vignette.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace hp::app {
namespace {

// ---- a little life, so the walk, the ruler and the hue angle show ----

class WalkCircle : public Component {
 public:
  Vec3 centre{0, 0, 0};
  float radius = 2.5f, degreesPerSecond = 40;
  void update() override {
    // At 40 degrees a second a round takes 9 seconds.
    angle_ += degreesPerSecond * time().deltaTime;
    float a = angle_ * kDeg2Rad;
    // Angle 0 is straight along +z from the centre and 90 is along +x. At 0 the walker is
    // therefore moving towards +x, which is why the yaw below is a quarter turn ahead of the
    // angle.
    transform().setPosition(centre + Vec3{std::sin(a), 0, std::cos(a)} * radius);
    transform().setEulerAngles({0, angle_ + 90, 0});  // along the circle, clockwise from above
  }

 private:
  float angle_ = 0;
};

// Turns in place and makes its yaw the material's hue angle, as the game does for the student.
class TurnWithAngle : public Component {
 public:
  // Must be set before the first update, which uses it untested. The figure's renderer has to hold
  // the same object, or the hue would change on a material nobody draws.
  std::shared_ptr<Material> material;
  void update() override {
    transform().rotate({0, 50 * time().deltaTime, 0});
    // Read after the turn, so hue and yaw agree within the frame.
    material->hueAngle = transform().localEulerAngles().y;
  }
};

class RulerSwing : public Component {
 public:
  // Up for the first half of each 2.4 seconds: at 3.0 the remainder is 0.6, so the prop is raised.
  // Needs a FigureRenderer on the same object.
  void update() override { gameObject().getComponent<FigureRenderer>()->propRaised = std::fmod(time().time, 2.4) < 1.2; }
};

class GaugeFill : public Component {
 public:
  void update() override {
    auto* img = gameObject().getComponent<ui::Image>();
    // Fills in four seconds and starts again from empty: at 5 seconds 1.25 leaves 0.25.
    img->setFillAmount(float(std::fmod(time().time * 0.25, 1.0)));
  }
};

// ---- the world ----

std::shared_ptr<Mesh> checkerFloor(float size, int tiles) {
  auto m = std::make_shared<Mesh>();
  // Centres the floor on the origin: size 24 with 12 tiles gives tiles 2 wide, starting at -12.
  float t = size / float(tiles), o = -size / 2;
  for (int i = 0; i < tiles; ++i)
    for (int j = 0; j < tiles; ++j) {
      // Tiles that share an edge differ by one in i + j, so their colours alternate.
      Color c = (i + j) % 2 ? Color{0.82f, 0.8f, 0.74f, 1} : Color{0.62f, 0.6f, 0.56f, 1};
      float x = o + float(i) * t, z = o + float(j) * t;
      m->addQuad({x, 0, z}, {x, 0, z + t}, {x + t, 0, z + t}, {x + t, 0, z}, c);
    }
  return m;
}

GameObject& meshObject(Engine& e, std::string name, std::shared_ptr<const Mesh> mesh, Vec3 at, bool shadows) {
  GameObject& g = e.createObject(std::move(name));
  g.transform().setPosition(at);
  auto& r = g.addComponent<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.castShadows = shadows;
  return g;
}

std::shared_ptr<Mesh> box(Vec3 size, Color c) {
  auto m = std::make_shared<Mesh>();
  // Lifted by half its height, so the object's position is the middle of the base and a box placed
  // at y 0 stands on the floor.
  m->addBox({0, size.y / 2, 0}, size, c);
  return m;
}

FigureRenderer& figure(Engine& e, const char* kind, Vec3 at, float yaw) {
  GameObject& g = e.createObject(std::string("Figure_") + kind);
  g.transform().setPosition(at);
  g.transform().setEulerAngles({0, yaw, 0});
  auto& f = g.addComponent<FigureRenderer>();
  f.kind = kind;
  return f;
}

void buildWorld(Engine& e) {
  GameObject& cam = e.createObject("Main Camera");
  cam.transform().setPosition({0, 4.2f, -7.5f});
  cam.transform().lookAt({0, 0.9f, 2.5f});
  cam.addComponent<Camera>();

  meshObject(e, "Floor", checkerFloor(24, 12), {0, 0, 0}, false);
  meshObject(e, "Back wall", box({24, 3, 0.3f}, {0.86f, 0.83f, 0.7f, 1}), {0, 0, 12}, false);
  // Half the floor's size of 24; the walls and the floor have to be changed together.
  for (float x : {-12.0f, 12.0f}) {
    auto m = box({0.3f, 3, 24}, {0.78f, 0.84f, 0.86f, 1});
    meshObject(e, "Side wall", m, {x, 0, 0}, false);
  }
  meshObject(e, "Desk", box({1.4f, 0.75f, 0.7f}, {0.6f, 0.42f, 0.26f, 1}), {-3.2f, 0, 1.5f}, true);
  auto& locker = meshObject(e, "Locker", box({0.8f, 1.9f, 0.5f}, {0.3f, 0.5f, 0.7f, 1}), {4, 0, 4}, true)
                     .addComponent<BoxCollider>();
  // Repeats the size of the locker's mesh, and the centre below repeats the lift that `box` gives
  // it: 1.9 / 2 = 0.95. Change one and the collider no longer matches what is seen.
  locker.setSize({0.8f, 1.9f, 0.5f});
  locker.setCenter({0, 0.95f, 0});
  meshObject(e, "Crate", box({0.7f, 0.7f, 0.7f}, {0.85f, 0.7f, 0.3f, 1}), {2.6f, 0, -1}, true)
      .transform()
      .setEulerAngles({0, 30, 0});

  auto& teacher = figure(e, "teacher", {-1.2f, 0, 0.5f}, 160);
  teacher.gameObject().addComponent<RulerSwing>();

  // One material shared by the renderer and the turning component, so the angle written by one
  // shows in the other.
  auto studentMat = std::make_shared<Material>("Student");
  auto& student = figure(e, "student", {1.3f, 0, 0.8f}, 180);
  student.material = studentMat;
  student.gameObject().addComponent<TurnWithAngle>().material = studentMat;

  auto& walker = figure(e, "wanderer", {0, 0, 0}, 0);
  auto& walk = walker.gameObject().addComponent<WalkCircle>();
  // The first update moves the walker from the origin onto this circle. With the default radius of
  // 2.5 it keeps between z 2.5 and 7.5, in front of the row of figures at 8.5.
  walk.centre = {0, 0, 5};

  const char* row[] = {"mop", "jump_rope", "soda", "person"};
  // The count must match `row`; the figures stand at x -4.5, -1.5, 1.5 and 4.5.
  for (int i = 0; i < 4; ++i) figure(e, row[i], {-4.5f + 3 * float(i), 0, 8.5f}, 180);

  GameObject& book = e.createObject("Notebook");
  book.transform().setPosition({3.2f, 0.7f, 1.2f});
  auto& s = book.addComponent<SpriteRenderer>();
  s.size = {0.45f, 0.6f};
  s.color = {0.2f, 0.45f, 0.9f, 1};
  auto& pickup = book.addComponent<SphereCollider>();
  pickup.setTrigger(true);
  pickup.setRadius(0.6f);
  GameObject& door = e.createObject("Door");
  // Just in front of the back wall, whose near face is at 12 - 0.15 = 11.85; further back the door
  // would be inside it.
  door.transform().setPosition({-6, 1.1f, 11.8f});
  auto& d = door.addComponent<SpriteRenderer>();
  d.size = {1.3f, 2.2f};
  d.color = {0.55f, 0.34f, 0.2f, 1};
  d.billboard = false;
}

// ---- the canvas ----

GameObject& uiObject(Engine& e, GameObject& parent, std::string name, Vec2 topLeft, Vec2 size) {
  GameObject& g = e.createObject(std::move(name), &parent);
  auto& l = g.addComponent<ui::RectLayout>();
  // Anchors and pivot share one corner, so the position is an offset from the parent's corner and
  // `sizeDelta` is the plain size. Children such as "Label" are therefore placed relative to their
  // panel.
  l.anchorMin = l.anchorMax = l.pivot = {0, 0};
  l.anchoredPosition = topLeft;
  l.sizeDelta = size;
  return g;
}

ui::Image& panel(Engine& e, GameObject& parent, std::string name, Vec2 topLeft, Vec2 size, ui::Color c) {
  auto& img = uiObject(e, parent, std::move(name), topLeft, size).addComponent<ui::Image>();
  img.color = c;
  return img;
}

ui::Text& label(Engine& e, GameObject& parent, std::string name, Vec2 topLeft, Vec2 size, std::string text, float px,
                ui::HAlign align = ui::HAlign::Left) {
  auto& t = uiObject(e, parent, std::move(name), topLeft, size).addComponent<ui::Text>();
  t.text = std::move(text);
  t.fontSize = px;
  t.hAlign = align;
  // Lets the pointer through to what lies beneath, so the label over the "Step" button does not
  // take its clicks.
  t.raycastTarget = false;
  return t;
}

void buildCanvas(Engine& e, Vignette& vignette, bool night) {
  GameObject& root = e.createObject("Canvas");
  root.addComponent<ui::Canvas>();
  panel(e, root, "Title panel", {40, 40}, {820, 210}, {0.08f, 0.1f, 0.16f, 0.82f});
  label(e, root, "Title", {70, 52}, {760, 90}, "Hall Pass", 72);
  label(e, root, "Subtitle", {70, 148}, {760, 80}, "Коридор · звонок через 3:00", 42);

  auto& stepImage = panel(e, root, "Step", {1500, 900}, {360, 120}, {0.96f, 0.56f, 0.16f, 1});
  stepImage.gameObject().addComponent<ui::Button>();
  label(e, stepImage.gameObject(), "Label", {0, 0}, {360, 120}, "Шаг · Step", 48, ui::HAlign::Center);

  auto& nightBox = panel(e, root, "Night", {60, 820}, {72, 72}, {0.95f, 0.95f, 0.95f, 1});
  // Centred in its 72 box: 14 + 44 + 14.
  auto& check = panel(e, nightBox.gameObject(), "Checkmark", {14, 14}, {44, 44}, {0.16f, 0.2f, 0.36f, 1});
  auto& toggle = nightBox.gameObject().addComponent<ui::Toggle>();
  toggle.checkmark = &check;
  // Only brings the tick in line with the vignette, which the scene's builder has already switched
  // to the same `night`.
  toggle.setIsOnWithoutNotify(night);
  // The listener keeps a Ref and tests it, so a change after the vignette is gone does nothing.
  toggle.onValueChanged.subscribe([v = Ref<Vignette>(&vignette)](bool on) {
    if (v) v->setEnabled(on);
  });
  label(e, root, "Night label", {150, 826}, {560, 60}, "Night mode · Ночной режим", 40);

  auto& track = panel(e, root, "Sensitivity", {60, 950}, {640, 44}, {0.2f, 0.22f, 0.28f, 0.9f});
  auto& fill = panel(e, track.gameObject(), "Fill", {0, 0}, {640, 44}, {0.3f, 0.75f, 0.95f, 1});
  fill.fillMethod = ui::FillMethod::Horizontal;
  // The fill covers the track, and the slider sits on the track, which should be the one the
  // pointer hits.
  fill.raycastTarget = false;
  auto& slider = track.gameObject().addComponent<ui::Slider>();
  slider.fill = &fill;
  slider.setValueWithoutNotify(0.6f);

  auto& gauge = panel(e, root, "Gauge", {1700, 60}, {160, 160}, {0.96f, 0.85f, 0.2f, 1});
  gauge.fillMethod = ui::FillMethod::Radial360;
  gauge.gameObject().addComponent<GaugeFill>();
}

}  // namespace

void registerDemoScene(Engine& engine, bool night) {
  // The builder runs later, when the scene is loaded, so `night` is captured by value.
  engine.scenes().add(kDemoScene, [night](Engine& e) {
    buildWorld(e);
    auto& vignette = e.createObject("Night vignette").addComponent<Vignette>();
    vignette.setEnabled(night);
    buildCanvas(e, vignette, night);
  });
}

}  // namespace hp::app
