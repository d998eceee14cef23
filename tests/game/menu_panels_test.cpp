// The menu's panels: the backdrop at once and the panel 0.7 s later, one exit button that backs out
// of everything or asks to quit, the start of a game, the other screens it opens, a layout that
// every button can be reached on at several window shapes, and a fresh screen on every visit.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/links/SocialManager.h"
#include "game/menu/BonusesSystem_Controller.h"
#include "game/menu/Menu.h"
#include "tests/game/screens_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::ScreensWorld;
using hp::test::Services;

const std::string kMain = "Canvas_Menu/Main/";
const std::string kExit = "Canvas_Menu/ButtonExit";
const std::string kBackdrop = "Canvas_Menu/PanelMenu";
const std::string kConfirm = "Canvas_Menu/ExitConfirmation";

// A world that already stands in the menu scene. The gift is marked as given before the load,
// because the menu reads the store as it starts. Tests that need the choices to last pass a store
// path; the others leave it empty.
struct MenuWorld : ScreensWorld {
  explicit MenuWorld(const std::filesystem::path& store = {}, Services services = Services::None)
      : ScreensWorld(store, services) {
    giftAlreadyGiven();
    load("Menu");
  }
  // Looked up anew on each call: every visit to the menu builds another canvas, so a reference
  // must not be kept across a scene load.
  Canvas_Menu& menu() { return *e->find("Canvas_Menu")->getComponent<Canvas_Menu>(); }
};

// The two waits bracket the delay of 0.7 seconds: at 0.6 the question is still hidden, at 0.6 +
// 0.15 = 0.75 it is there. Closing has no delay, so the second press is checked without a wait.
TEST(MenuPanels, ExitOnTheBareMenuAsksToQuitAfterTheDelayAndAgainClosesBoth) {
  MenuWorld w;
  w.click(kExit);
  EXPECT_TRUE(w.shown(kBackdrop));
  w.wait(0.6);
  EXPECT_FALSE(w.shown(kConfirm));
  w.wait(0.15);
  EXPECT_TRUE(w.shown(kConfirm));
  w.click(kExit);
  EXPECT_FALSE(w.shown(kConfirm));
  EXPECT_FALSE(w.shown(kBackdrop));
}

struct PanelCase {
  const char* button;  // under Main/
  const char* panel;   // under Canvas_Menu/
};
const PanelCase kPanels[] = {
    {"Buttons/ButtonSettings", "PanelSettings"},
    {"Buttons/ButtonControls", "PanelControl"},
    {"Buttons/ButtonShop", "PanelShop"},
};

TEST(MenuPanels, EachPanelOpensOverTheBackdropAndTheExitButtonClosesItWithoutAsking) {
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.panel);
    MenuWorld w;
    std::string panel = std::string("Canvas_Menu/") + c.panel;
    w.click(kMain + c.button);
    EXPECT_TRUE(w.shown(kBackdrop));
    // The backdrop is already up at this point, which shows that the two are opened in separate
    // steps.
    EXPECT_FALSE(w.shown(panel));
    w.wait(0.75);
    EXPECT_TRUE(w.shown(panel));
    w.click(kExit);
    EXPECT_FALSE(w.shown(panel));
    EXPECT_FALSE(w.shown(kBackdrop));
    // Outlasts the opening delay, so a question wrongly scheduled by the exit button would have
    // appeared by the check below.
    w.wait(1);
    EXPECT_FALSE(w.shown(kConfirm));
  }
}

TEST(MenuPanels, APanelAndTheExitButtonWithinTheDelayOpenBoth) {
  MenuWorld w;
  // The panel counts as open only once its delay is over. Both clicks fall before that, so two
  // openings are pending at the same time and neither cancels the other.
  w.click(kMain + "Buttons/ButtonSettings");
  w.click(kExit);  // no flag is set yet: this asks to quit
  w.wait(0.75);
  EXPECT_TRUE(w.shown("Canvas_Menu/PanelSettings"));
  EXPECT_TRUE(w.shown(kConfirm));
  w.click(kExit);  // one press closes them all
  EXPECT_FALSE(w.shown("Canvas_Menu/PanelSettings"));
  EXPECT_FALSE(w.shown(kConfirm));
  EXPECT_FALSE(w.shown(kBackdrop));
}

TEST(MenuPanels, PlayShowsTheSettingsBeforeStartAtOnceAndStartLoadsTheGame) {
  MenuWorld w;
  const std::string before = "Canvas_Menu/PanelSettingsBeforeStart";
  w.click(kMain + "Buttons/ButtonPlay");
  // Checked without a wait: this panel skips both the delay and the backdrop.
  EXPECT_TRUE(w.shown(before));
  EXPECT_FALSE(w.shown(kBackdrop));
  w.click(before + "/Card/ButtonHowToPlay");
  EXPECT_TRUE(w.shown("Canvas_Menu/PanelTutorial"));
  w.click("Canvas_Menu/PanelTutorial/ButtonGotIt");
  EXPECT_FALSE(w.shown("Canvas_Menu/PanelTutorial"));
  w.click(kExit);
  EXPECT_FALSE(w.shown(before));
  // As with the other panels, the exit button closes this one and must not have scheduled the quit
  // question too.
  w.wait(1);
  EXPECT_FALSE(w.shown(kConfirm));

  w.click(kMain + "Buttons/ButtonPlay");
  w.click(before + "/Card/ButtonStart");
  // Gives the engine a few frames to carry out the scene change.
  w.wait(0.1);
  EXPECT_EQ(w.scene(), "Game");
}

TEST(MenuPanels, YesOnTheQuitConfirmationQuitsAndNoStays) {
  MenuWorld w;
  w.click(kExit);
  w.wait(0.75);
  // Answering no first also shows that the menu returns to its bare state, as the next press of
  // the exit button asks again.
  w.click(kConfirm + "/ButtonNo");
  EXPECT_FALSE(w.shown(kConfirm));
  EXPECT_FALSE(w.e->quitRequested());
  w.click(kExit);
  w.wait(0.75);
  w.click(kConfirm + "/ButtonYes");
  EXPECT_TRUE(w.e->quitRequested());
}

TEST(MenuPanels, ThePlusButtonOpensTheWalletsCoinShop) {
  MenuWorld w;
  w.click(kMain + "Coins/ButtonAddCoins");
  // The coin shop belongs to a separate root object, Shop, and not to the menu's canvas.
  EXPECT_TRUE(w.shown("Shop/PanelCoinShop"));
}

TEST(MenuPanels, TheServicesButtonsOpenTheServicesScreensOnlyForASignedInPlayer) {
  struct Case {
    const char* name;
    Services services;
    bool opens;
  };
  // Having no controller and having one that is offline are separate rows, because the buttons
  // must cope with both.
  const Case cases[] = {{"no controller", Services::None, false},
                        {"offline", Services::Offline, false},
                        {"signed in", Services::Online, true}};
  const std::string screens = "GameServices_Controller/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    MenuWorld w(dir / "settings.db", c.services);
    // Taken after the world is built, so what the controller logs while starting or signing in is
    // not counted.
    auto mark = hp::Log::get().mark();
    w.click(kMain + "BottomRow/ButtonAchievements");
    EXPECT_EQ(w.shown(screens + "PanelAchievements"), c.opens);
    // Closed again so that this screen is not left open over the leaderboard button.
    if (c.opens) w.click(screens + "PanelAchievements/Card/ButtonClose");
    w.click(kMain + "BottomRow/ButtonLeaderboard");
    EXPECT_EQ(w.shown(screens + "PanelLeaderboards"), c.opens);
    EXPECT_EQ(hp::test::controllerLines(mark), std::vector<std::string>{});  // opening a screen sends nothing
  }
}

TEST(MenuPanels, RateUsAndMoreGamesOpenTheirLinksFromData) {
  MenuWorld w;
  w.click(kMain + "BottomRow/ButtonRateUs");
  w.click(kMain + "BottomRow/ButtonMoreGames");
  // The expected links are read from the same data as the game's, so changing a link there needs
  // no change here. The order of the two clicks is part of the comparison.
  auto links = hp::scenes::loadLinks(HP_SOURCE_DIR "/data");
  EXPECT_EQ(w.opened, (std::vector<std::string>{links.rateUsGooglePlay, links.moreGamesGooglePlay}));
}

TEST(MenuPanels, EveryVisitRegistersItsOwnScreenAndTheManagersStayOne) {
  MenuWorld w;
  Menu* first = Menu::This();
  auto* gift = BonusesSystem_Controller::This();
  auto* social = SocialManager::This();
  w.load("Finish");
  // Leaving the menu has to clear its registration, or other code would reach a destroyed screen.
  EXPECT_EQ(Menu::This(), nullptr);
  w.e->time().timeScale = 2;  // as a speed-mode game may leave it
  w.load("Menu");
  // Loading the menu resets the time scale. Left at 2, the menu's timing would depend on the last
  // game played.
  EXPECT_EQ(w.e->time().timeScale, 1);
  ASSERT_NE(Menu::This(), nullptr);
  EXPECT_NE(Menu::This(), first);
  // The new Menu must point at the new canvas, not at the one destroyed with the last visit.
  EXPECT_EQ(Menu::This()->canvasMenu.get(), &w.menu());
  // Unlike the menu, the managers outlive scene changes: the same objects must still be registered
  // after two loads.
  EXPECT_EQ(BonusesSystem_Controller::This(), gift);
  EXPECT_EQ(SocialManager::This(), social);
  int canvases = 0, managers = 0;
  for (auto* g : w.e->roots()) {
    // Each comparison adds 0 or 1. A second visit that created its managers again would bring
    // their count to 4 instead of 2.
    canvases += g->name() == "Canvas_Menu";
    managers += g->name() == "BonusesSystem_Controller" || g->name() == "SocialManager";
  }
  EXPECT_EQ(canvases, 1);
  EXPECT_EQ(managers, 2);
  w.click(kMain + "Buttons/ButtonSettings");
  w.wait(0.75);
  EXPECT_TRUE(w.shown("Canvas_Menu/PanelSettings"));
}

// ---- layout ----

TEST(MenuLayout, EveryControlIsOnScreenAndUncoveredAtPhoneTabletAndDesktopShapes) {
  // The panels are opened by calling the canvas directly, so a button that cannot be reached on
  // the bare menu does not also spoil the rows for the panels.
  struct Open {
    const char* panel;
    void (*open)(Canvas_Menu&);
  };
  const Open opens[] = {
      {"Canvas_Menu/PanelSettings", [](Canvas_Menu& m) { m.UA_OpenSettings(); }},
      {"Canvas_Menu/PanelControl", [](Canvas_Menu& m) { m.UA_OpenControl(); }},
      {"Canvas_Menu/PanelShop", [](Canvas_Menu& m) { m.UA_OpenShop(); }},
      {"Canvas_Menu/PanelGift50Coins", [](Canvas_Menu& m) { m.UA_PanelGift50Coins(); }},
      {"Canvas_Menu/PanelSettingsBeforeStart", [](Canvas_Menu& m) { m.UA_Start(); }},
      {"Canvas_Menu/PanelTutorial",
       [](Canvas_Menu& m) {
         // The tutorial is reached from the panel before the start, so that one is opened first
         // and the layout is checked with both up.
         m.UA_Start();
         m.go_PanelTutorial->setActive(true);
       }},
      {"Canvas_Menu/ExitConfirmation", [](Canvas_Menu& m) { m.UA_ExitButton(); }},
  };
  for (const hp::test::ScreenShape& s : hp::test::kScreenShapes) {
    MenuWorld w;
    // The size changes after the menu has loaded, so the layout must follow a resize and not just
    // the first size it saw.
    w.e->system<hp::ui::UiSystem>().setScreenSize(s.w, s.h);
    {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " bare menu");
      // The exit button lies outside the checked panel and is therefore named separately, here and
      // for each panel below.
      w.expectReachable("Canvas_Menu/Main", {kExit});
    }
    for (const Open& o : opens) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + o.panel);
      o.open(w.menu());
      w.wait(0.75);
      w.expectReachable(o.panel, {kExit});
      // All panels of one shape share a world. The exit button takes it back to the bare menu, so
      // that the next panel is not checked with this one still open.
      w.menu().UA_ExitButton();
      w.wait(0.1);
    }
  }
}

}  // namespace
