#pragma once
// The screens around the game in a headless engine: "Entry" (scene manager, wallet and, when asked
// for, the game-services controller), the real "Menu" and "Finish" from data/, an empty "Game".
// Links are recorded instead of opened. With a store file, the store's directory is the player's
// data directory: a second world on the same file is a restart of the game, and the services'
// own file lives beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/services/GameServices_Controller.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/finish_scene.h"
#include "scenes/game_services.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_screens.h"
#include "tests/game/services_world.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

// Window shapes a screen must work at: phones (16:9, 20:9, 18.5:9), a small desktop window, tablets (4:3).
struct ScreenShape {
  int w, h;
};
inline constexpr ScreenShape kScreenShapes[] = {{1920, 1080}, {2400, 1080}, {2960, 1440},
                                                {1280, 720},  {2048, 1536}, {1600, 1200}};

// Which game-services controller "Entry" holds: none, or the real one over the local service with
// the service reachable (the player signs in), offline (every sign-in fails) or failing (the player
// signs in, every submission fails).
enum class Services { None, Online, Offline, Failing };

inline gameservices::Availability availability(Services services) {
  switch (services) {
    case Services::Offline: return gameservices::Availability::Offline;
    case Services::Failing: return gameservices::Availability::Failing;
    default: return gameservices::Availability::Online;
  }
}

struct ScreensWorld {
  std::unique_ptr<Engine> e;
  std::vector<std::string> opened;  // links handed to the platform opener

  // An in-memory store, or the store file at `store`; with a controller, the service keeps its file
  // beside the store (in memory without one).
  explicit ScreensWorld(const std::filesystem::path& store = {}, Services services = Services::None) {
    std::unique_ptr<Prefs> prefs = Prefs::inMemory();
    if (!store.empty()) {
      auto r = Prefs::open(store);
      EXPECT_TRUE(r.prefs) << r.error;
      prefs = std::move(r.prefs);
    }
    e = std::make_unique<Engine>(EnginePaths{HP_SOURCE_DIR "/data", store.parent_path()}, std::move(prefs));
    e->system<ui::UiSystem>().setScreenSize(1920, 1080);
    e->urlOpener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    // No network date: the wallet's day check answers "not a new day", and the controller counts no launch day.
    MultiSceneManager::ConfigureDateSource({});
    auto links = scenes::loadLinks(HP_SOURCE_DIR "/data");
    e->scenes().add("Entry", [services](Engine& en) {
      en.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
      scenes::buildWallet(en);
      if (services != Services::None)
        scenes::buildGameServices(en, scenes::loadServicesCatalog(HP_SOURCE_DIR "/data"), availability(services));
    });
    e->scenes().add("Menu", [links](Engine& en) { scenes::buildMenu(en, links); });
    e->scenes().add("Game", [](Engine&) {});
    e->scenes().add("Finish", [links](Engine& en) { scenes::buildFinish(en, links.resultsRateUs); });
    e->loadFirstScene("Entry");
    // With a controller, frames enough for the sign-in and what it sends to be answered.
    run(*e, services == Services::None ? 1 : 5);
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

  // What the game service keeps, by the controller's names: the unlocked achievements in the
  // catalog's order, and the best score of each leaderboard that has one. Empty without a controller.
  std::vector<std::string> unlocked() const {
    std::vector<std::string> out;
    if (auto* c = GameServices_Controller::This())
      for (int i = 0; i < GameServices_Controller::kAchievementCount; ++i)
        if (c->service().unlockedAt(c->service().catalog().achievements[std::size_t(i)].id))
          out.push_back(GameServices_Controller::Name(GameServices_Controller::ServiceAchievement(i)));
    return out;
  }
  std::map<std::string, long long> bests() const {
    std::map<std::string, long long> out;
    if (auto* c = GameServices_Controller::This())
      for (int i = 0; i < GameServices_Controller::kLeaderboardCount; ++i)
        if (auto best = c->service().best(c->service().catalog().leaderboards[std::size_t(i)].id))
          out[GameServices_Controller::Name(GameServices_Controller::ServiceLeaderboard(i))] = best->score;
    return out;
  }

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

}  // namespace hp::test
