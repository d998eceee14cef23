#pragma once
// The screens around the game in a headless engine: "Entry" (scene manager and wallet), the real
// "Menu" and "Finish" from data/, an empty "Game". Links are recorded instead of opened. With a
// store file, the same file can be opened again by a second world, as a restart of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/results/GameServicesCalls.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/finish_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_screens.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

// Window shapes a screen must work at: phones (16:9, 20:9, 18.5:9), a small desktop window, tablets (4:3).
struct ScreenShape {
  int w, h;
};
inline constexpr ScreenShape kScreenShapes[] = {{1920, 1080}, {2400, 1080}, {2960, 1440},
                                                {1280, 720},  {2048, 1536}, {1600, 1200}};

struct ScreensWorld {
  std::unique_ptr<Engine> e;
  std::vector<std::string> opened;  // links handed to the platform opener

  // An in-memory store, or the store file at `store`.
  explicit ScreensWorld(const std::filesystem::path& store = {}) {
    std::unique_ptr<Prefs> prefs;
    if (!store.empty()) {
      auto r = Prefs::open(store);
      EXPECT_TRUE(r.prefs) << r.error;
      prefs = std::move(r.prefs);
    }
    e = makeEngine(std::move(prefs));
    e->system<ui::UiSystem>().setScreenSize(1920, 1080);
    e->urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    MultiSceneManager::ConfigureDateSource({});  // no network date: the wallet's day check answers "not a new day"
    auto links = scenes::loadLinks(HP_SOURCE_DIR "/data");
    e->scenes().add("Entry", [](Engine& en) {
      en.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
      scenes::buildWallet(en);
    });
    e->scenes().add("Menu", [links](Engine& en) { scenes::buildMenu(en, links); });
    e->scenes().add("Game", [](Engine&) {});
    e->scenes().add("Finish", [links](Engine& en) { scenes::buildFinish(en, links.resultsRateUs); });
    e->loadFirstScene("Entry");
    run(*e, 1);
  }

  // The welcome gift was given on an earlier run, so the menu opens bare.
  void giftAlreadyGiven() { e->prefs().setInt("BonusesSystem_Controller - _Gift_50_Coins", 1); }
  void load(const char* scene) {
    e->scenes().loadScene(scene);
    run(*e, 2);
  }
  std::string scene() const { return e->scenes().activeScene().name; }

  // A click by path, as a player would; the frame after it has run.
  void click(const std::string& path) {
    auto r = ui::click(*e, path);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    run(*e, 1);
  }
  void toggle(const std::string& path, bool on) {
    auto r = ui::setToggle(*e, path, on);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    run(*e, 1);
  }
  void slide(const std::string& path, float value) {
    auto r = ui::setSlider(*e, path, value);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    run(*e, 1);
  }
  void wait(double seconds) { runFor(*e, seconds); }

  bool shown(const std::string& path) const { return ui::inspect(*e, path).active; }
  ui::WidgetState widget(const std::string& path) const { return ui::inspect(*e, path); }
  ui::Text& text(const std::string& path) const {
    auto* g = e->find(path);
    EXPECT_NE(g, nullptr) << path;
    return *g->getComponent<ui::Text>();
  }
  Prefs& prefs() { return e->prefs(); }

  // Every button, toggle and slider under `panel` (and each object of `also`) lies on the screen
  // and is the first thing under its centre.
  void expectReachable(const std::string& panel, const std::vector<std::string>& also = {}) {
    auto& ui = e->system<ui::UiSystem>();
    Vec2 screen = ui.screenSize();
    std::vector<GameObject*> widgets;
    for (auto& path : also) widgets.push_back(e->find(path));
    collectSelectables(*e->find(panel), widgets);
    EXPECT_GT(widgets.size(), also.size()) << panel;
    for (auto* g : widgets) {
      ASSERT_NE(g, nullptr);
      auto rect = ui.rectOf(*g);
      ASSERT_TRUE(rect) << g->path();
      EXPECT_GE(rect->min.x, 0) << g->path();
      EXPECT_GE(rect->min.y, 0) << g->path();
      EXPECT_LE(rect->max().x, screen.x) << g->path();
      EXPECT_LE(rect->max().y, screen.y) << g->path();
      EXPECT_EQ(ui.hitTest(rect->center()).receiver, g) << g->path() << " is covered";
    }
  }

 private:
  static void collectSelectables(GameObject& g, std::vector<GameObject*>& out) {
    if (!g.activeInHierarchy()) return;
    if (g.getComponent<ui::Selectable>()) out.push_back(&g);
    for (auto* child : g.transform().children()) collectSelectables(child->gameObject(), out);
  }
};

// A game-services controller stand-in that keeps what it is asked, signed in or not, until the
// real controller attaches itself in its place. Attached while it lives.
struct RecordingServices : GameServicesCalls {
  bool signedIn = true;
  std::vector<std::string> calls;

  RecordingServices() { Attach(this); }
  ~RecordingServices() override { Detach(this); }

  bool IsSignedIn() const override { return signedIn; }
  void MY_Notebooks(int n) override { record("Notebooks " + std::to_string(n)); }
  void MY_Seconds_30_Easy() override { record("Seconds_30_Easy"); }
  void MY_Seconds_50_Normal() override { record("Seconds_50_Normal"); }
  void MY_Seconds_60_Hard() override { record("Seconds_60_Hard"); }
  void MY_Leaderboard_TimeEasy(long long s) override { record("TimeEasy " + std::to_string(s)); }
  void MY_Leaderboard_TimeNormal(long long s) override { record("TimeNormal " + std::to_string(s)); }
  void MY_Leaderboard_TimeHard(long long s) override { record("TimeHard " + std::to_string(s)); }
  void MY_Win_Easy() override { record("Win_Easy"); }
  void MY_Win_Normal() override { record("Win_Normal"); }
  void MY_Win_Hard() override { record("Win_Hard"); }
  void MY_Win_SpeedMode() override { record("Win_SpeedMode"); }
  void MY_Win_IsNightMode() override { record("Win_IsNightMode"); }
  void MY_OpenLeaderboard() override { record("OpenLeaderboard"); }
  void MY_OpenAchivments() override { record("OpenAchivments"); }

 private:
  // A signed-out controller drops every request without a word; so does this one.
  void record(std::string call) {
    if (signedIn) calls.push_back(std::move(call));
  }
};

}  // namespace hp::test
