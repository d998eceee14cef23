// The game screen's layout on the school: every button, toggle and slider of the interface and of
// each window lies on the screen and is the first thing under its centre, at every window shape;
// the teleport map places its buttons as the points lie in the school.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "tests/game/hud_world.h"
#include "tests/game/screens_world.h"

namespace {

using namespace hp::test;

void collectSelectables(hp::GameObject& g, std::vector<hp::GameObject*>& out) {
  if (!g.activeInHierarchy()) return;
  if (g.getComponent<hp::ui::Selectable>()) out.push_back(&g);
  for (auto* child : g.transform().children()) collectSelectables(child->gameObject(), out);
}

void expectReachable(hp::Engine& e, const std::string& panel) {
  SCOPED_TRACE(panel);
  auto& ui = e.system<hp::ui::UiSystem>();
  hp::Vec2 screen = ui.screenSize();
  std::vector<hp::GameObject*> widgets;
  collectSelectables(*e.find(panel), widgets);
  EXPECT_FALSE(widgets.empty());
  for (auto* g : widgets) {
    auto rect = ui.rectOf(*g);
    ASSERT_TRUE(rect) << g->path();
    EXPECT_GE(rect->min.x, 0) << g->path();
    EXPECT_GE(rect->min.y, 0) << g->path();
    EXPECT_LE(rect->max().x, screen.x) << g->path();
    EXPECT_LE(rect->max().y, screen.y) << g->path();
    EXPECT_EQ(ui.hitTest(rect->center()).receiver, g) << g->path() << " is covered";
  }
}

HudSetup school(int controlTouch) {
  HudSetup s;
  s.level = "";
  s.settings.controlTouch = controlTouch;
  s.items[2] = 1;
  return s;
}

TEST(HudScreen, EveryControlOfTheScreenAndItsWindowsCanBeReachedAtEveryWindowShape) {
  for (int controlTouch : {1, 0}) {
    HudWorld w(school(controlTouch));
    for (ScreenShape shape : kScreenShapes) {
      SCOPED_TRACE(testing::Message() << shape.w << " x " << shape.h << (controlTouch ? ", drag" : ", slider"));
      w.e->system<hp::ui::UiSystem>().setScreenSize(shape.w, shape.h);
      w.e->frame(1.0f / 60);
      expectReachable(*w.e, "Canvas_Game/InterfaceMenu");
      expectReachable(*w.e, "Canvas_Game/Rule");
      if (!controlTouch) expectReachable(*w.e, "Canvas_Game/ControllSlider");
      hud().UA_OpenShopWindow();
      expectReachable(*w.e, "Canvas_Game/ShopWindow");
      hud().UA_CloseShopWindow();
      hud().UA_OpenPause(true);
      expectReachable(*w.e, "Canvas_Game/PauseMenu");
      hud().UA_OpenPause(false);
      hud().teleportationMap->setActive(true);
      expectReachable(*w.e, "Canvas_Game/TeleportationMap");
      hud().teleportationMap->setActive(false);
    }
  }
}

// The soda hides the school, not the game: a picture over the whole screen, painted before every
// control and counter of the interface and the ruler, none of which it keeps from a press.
TEST(HudScreen, TheSprayCoversTheViewWithItsPictureUnderEveryControl) {
  HudWorld w(school(0));
  hud().MY_EnableSpray(true);
  w.e->frame(1.0f / 60);
  auto& ui = w.e->system<hp::ui::UiSystem>();
  const auto drawn = hp::ui::collectGraphics(*w.e, ui.screenSize());
  auto at = [&](const hp::GameObject* g) {
    for (std::size_t i = 0; i < drawn.size(); ++i)
      if (&drawn[i].graphic->gameObject() == g) return int(i);
    return -1;
  };
  const int spray = at(hud().sprayWindow.get());
  ASSERT_GE(spray, 0) << "the spray is not drawn";
  const hp::ui::DrawItem& item = drawn[std::size_t(spray)];
  ASSERT_NE(item.image, nullptr);
  EXPECT_EQ(item.image->sprite, "spray_screen");
  EXPECT_EQ(item.rect.min, hp::Vec2(0, 0));
  EXPECT_EQ(item.rect.max(), ui.screenSize());
  for (const char* panel : {"Canvas_Game/InterfaceMenu", "Canvas_Game/Rule", "Canvas_Game/ControllSlider"}) {
    SCOPED_TRACE(panel);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const std::string path = drawn[i].graphic->gameObject().path();
      if (path.rfind(panel, 0) == 0) {
        EXPECT_GT(int(i), spray) << path << " is painted under the spray";
      }
    }
    expectReachable(*w.e, panel);
  }
}

TEST(HudScreen, TheTeleportMapHasAButtonForEachPointWhereItLiesInTheSchool) {
  HudWorld w(school(1));
  hud().teleportationMap->setActive(true);
  auto& ui = w.e->system<hp::ui::UiSystem>();
  const auto& points = hud().spawnPoints;
  ASSERT_EQ(points.size(), 4u);  // h i j k of the school
  auto centre = [&](std::size_t i) {
    return ui.rectOf(*w.e->find("Canvas_Game/TeleportationMap/Card/Map/Point" + std::to_string(i)))->center();
  };
  auto sign = [](float v) { return (v > 0.01f) - (v < -0.01f); };
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      hp::Vec3 a = points[i]->transform().position(), b = points[j]->transform().position();
      EXPECT_EQ(sign(centre(i).x - centre(j).x), sign(a.x - b.x)) << i << " " << j;
      EXPECT_EQ(sign(centre(i).y - centre(j).y), sign(b.z - a.z)) << i << " " << j;  // north is up
    }
}

}  // namespace
