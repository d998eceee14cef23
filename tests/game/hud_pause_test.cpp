// Pausing: the shared pause rule on its own, the pause menu freezing a real game and giving back its
// speed mode, the pause menu, the shop window and the wallet's pause in any order, a focus loss
// opening the pause menu, and leaving for the menu without a result.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_system.h"
#include "game/shell/GamePause.h"
#include "tests/game/hud_world.h"
#include "tests/support/offline_game.h"

namespace {

using namespace hp::test;

const std::string kPause = "Canvas_Game/InterfaceMenu/ButtonPause";
const std::string kContinue = "Canvas_Game/PauseMenu/Card/ButtonContinue";
const std::string kExit = "Canvas_Game/PauseMenu/Card/ButtonExit";

// One step of a sequence: who takes (true) or gives back (false) a pause, and the time scale after it.
struct PauseStep {
  const char* owner;
  bool hold;
  float scale;
};

TEST(HudPauseRule, OnlyTheLastPauseReleasedGivesBackTheScaleTheFirstOneFound) {
  struct Case {
    const char* name;
    float running;
    std::vector<PauseStep> steps;
  };
  const Case cases[] = {
      {"one pause at speed 2", 2, {{"a", true, 0}, {"a", false, 2}}},
      {"released in the order taken", 2, {{"a", true, 0}, {"b", true, 0}, {"a", false, 0}, {"b", false, 2}}},
      {"released in the other order", 1, {{"a", true, 0}, {"b", true, 0}, {"b", false, 0}, {"a", false, 1}}},
      {"held twice, released once", 2, {{"a", true, 0}, {"a", true, 0}, {"a", false, 2}}},
      {"a release nobody held", 2, {{"b", false, 2}, {"a", true, 0}, {"b", false, 0}, {"a", false, 2}}},
      {"paused again after a resume", 2, {{"a", true, 0}, {"a", false, 2}, {"b", true, 0}, {"b", false, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = makeEngine();
    e->time().timeScale = c.running;
    auto& pause = e->system<GamePause>();
    for (const PauseStep& s : c.steps) {
      if (s.hold)
        pause.hold(s.owner);
      else
        pause.release(s.owner);
      EXPECT_EQ(e->time().timeScale, s.scale) << s.owner << (s.hold ? " holds" : " releases");
    }
    EXPECT_FALSE(pause.paused());
  }
}

// Pauses that hold the sound end in any order: the sound stays off until the last of them ends and
// then is as the player had it; a pause that does not hold the sound leaves it alone.
TEST(HudPauseRule, TheSoundComesBackAsItWasOnlyWithTheLastMutingPause) {
  struct Step {
    const char* owner;
    bool hold;
    bool mutes;      // for a hold
    bool soundOff;   // after the step
  };
  struct Case {
    const char* name;
    bool soundOffBefore;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"released in the order taken", false,
       {{"wallet", true, true, true}, {"ad", true, true, true}, {"wallet", false, false, true}, {"ad", false, false, false}}},
      {"released in the other order", false,
       {{"wallet", true, true, true}, {"ad", true, true, true}, {"ad", false, false, true}, {"wallet", false, false, false}}},
      {"the player had it off", true,
       {{"wallet", true, true, true}, {"ad", true, true, true}, {"wallet", false, false, true}, {"ad", false, false, true}}},
      {"a quiet pause in between", false,
       {{"menu", true, false, false}, {"ad", true, true, true}, {"menu", false, false, true}, {"ad", false, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = makeEngine();
    auto& audio = e->system<hp::AudioSystem>();
    audio.setListenerPaused(c.soundOffBefore);
    auto& pause = e->system<GamePause>();
    for (const Step& s : c.steps) {
      if (s.hold)
        pause.hold(s.owner, s.mutes);
      else
        pause.release(s.owner);
      EXPECT_EQ(audio.listenerPaused(), s.soundOff) << s.owner << (s.hold ? " holds" : " releases");
    }
  }
}

// Everything that moves with game time, at one moment.
struct Snapshot {
  int seconds;
  float fill;
  hp::Vec3 student, teacher;
  bool speedUp;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
  return {hud().timeCount, rule().FillValue(), student().transform().position(), teacher().transform().position(),
          rule().isIncreasedSpeed};
}

TEST(HudPauseMenu, PauseFreezesEverythingAndContinueGivesBackTheSpeedMode) {
  for (int speedMode : {1, 2}) {
    SCOPED_TRACE(speedMode);
    HudSetup s;
    s.settings.speedMode = speedMode;
    s.autoStep = true;
    s.items[0] = 1;
    HudWorld w(s);
    w.useItem(0);  // a speed-up whose 30 s end is pending through the pause
    w.wait(2.5);
    ASSERT_GT(hud().timeCount, 0);
    w.click(kPause);
    EXPECT_EQ(w.timeScale(), 0);
    EXPECT_TRUE(w.shown("Canvas_Game/PauseMenu"));
    EXPECT_FALSE(w.shown("Canvas_Game/InterfaceMenu"));
    Snapshot before = snapshot();
    w.wait(40);  // longer than the speed-up has left
    EXPECT_EQ(snapshot(), before);
    w.click(kContinue);
    EXPECT_EQ(w.timeScale(), float(speedMode));
    EXPECT_FALSE(w.shown("Canvas_Game/PauseMenu"));
    EXPECT_TRUE(w.shown("Canvas_Game/InterfaceMenu"));
    w.wait(2);
    EXPECT_GT(hud().timeCount, before.seconds);
    EXPECT_GT(hp::distance(student().transform().position(), before.student), 0.5f);
    EXPECT_TRUE(rule().isIncreasedSpeed);  // the pause did not count towards its 30 s
  }
}

// The pause menu, the item shop window and the wallet's own pause panel, opened and closed in the
// orders a player can reach and in others: the game only runs again once all are closed, at 2.
TEST(HudPauseMenu, TheGameRunsAgainAtItsSpeedOnlyOnceEveryPauseIsClosed) {
  enum Op { OpenPause, ClosePause, OpenShop, CloseShop, WalletPause, WalletResume };
  struct Step {
    Op op;
    float scale;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"shop window alone", {{OpenShop, 0}, {CloseShop, 2}}},
      {"shop window, then the pause menu over it", {{OpenShop, 0}, {OpenPause, 0}, {CloseShop, 0}, {ClosePause, 2}}},
      {"pause menu, then the shop window", {{OpenPause, 0}, {OpenShop, 0}, {ClosePause, 0}, {CloseShop, 2}}},
      {"a close of a window that is not open", {{OpenPause, 0}, {CloseShop, 0}, {ClosePause, 2}}},
      {"the wallet's pause inside the shop window", {{OpenShop, 0}, {WalletPause, 0}, {WalletResume, 0}, {CloseShop, 2}}},
      {"the shop window inside the wallet's pause", {{WalletPause, 0}, {OpenShop, 0}, {CloseShop, 0}, {WalletResume, 2}}},
      {"the wallet's pause inside the shop window, the window closed first",
       {{OpenShop, 0}, {WalletPause, 0}, {CloseShop, 0}, {WalletResume, 2}}},
      {"the shop window inside the wallet's pause, the wallet resumed first",
       {{WalletPause, 0}, {OpenShop, 0}, {WalletResume, 0}, {CloseShop, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudSetup s;
    s.settings.speedMode = 2;
    HudWorld w(s);
    for (const Step& step : c.steps) {
      switch (step.op) {
        case OpenPause: hud().UA_OpenPause(true); break;
        case ClosePause: hud().UA_OpenPause(false); break;
        case OpenShop: hud().UA_OpenShopWindow(); break;
        case CloseShop: hud().UA_CloseShopWindow(); break;
        case WalletPause: Shop::This()->MY_GamePause(true); break;
        case WalletResume: Shop::This()->MY_GamePause(false); break;
      }
      EXPECT_EQ(w.timeScale(), step.scale) << "after step " << int(step.op);
    }
  }
}

// A game at speed mode 2 whose teacher steps on its own.
HudSetup steppingAtDoubleSpeed() {
  HudSetup s;
  s.settings.speedMode = 2;
  s.autoStep = true;
  return s;
}

TEST(HudPauseMenu, ExitGoesToTheMenuAtNormalSpeedAndWritesNoResult) {
  struct Case {
    const char* name;
    bool shopWindowToo;  // a second HUD pause held as well, which the exit gives up
  };
  for (Case c : {Case{"from the pause menu", false}, Case{"with the shop window open too", true}}) {
    SCOPED_TRACE(c.name);
    HudWorld w(steppingAtDoubleSpeed());
    w.wait(3);
    w.click(kPause);
    if (c.shopWindowToo) hud().UA_OpenShopWindow();
    w.click(kExit);
    EXPECT_EQ(w.scene(), "Menu");
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_FALSE(w.e->system<GamePause>().paused());
    for (const char* key : {"Game Result - Is Win", "Game Result - Time", "Game Result - Book Count"})
      EXPECT_FALSE(w.e->prefs().hasKey(key)) << key;
  }
}

// Alt-Tab or a minimised window in the middle of a game: the pause menu opens, and the game stays
// frozen after the focus comes back until the player resumes it, then runs at its speed mode again.
// A focus loss over a window that already freezes the game adds the pause menu over it.
TEST(HudFocusLoss, OpensThePauseMenuAndTheGameWaitsForTheResumeNotForTheFocus) {
  enum Before { Playing, PauseMenuOpen, ShopWindowOpen };
  struct Case {
    const char* name;
    Before before;
    float afterContinue;  // the time scale once the pause menu is closed
  };
  const Case cases[] = {
      {"playing", Playing, 2},
      {"the pause menu already open", PauseMenuOpen, 2},
      {"the shop window open", ShopWindowOpen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w(steppingAtDoubleSpeed());
    w.wait(2.5);
    ASSERT_GT(hud().timeCount, 0);
    if (c.before == PauseMenuOpen) w.click(kPause);
    if (c.before == ShopWindowOpen) hud().UA_OpenShopWindow();
    Snapshot before = snapshot();
    w.e->sendFocusChange(false);
    EXPECT_EQ(w.timeScale(), 0);
    EXPECT_TRUE(w.shown("Canvas_Game/PauseMenu"));
    EXPECT_FALSE(w.shown("Canvas_Game/InterfaceMenu"));
    w.wait(3);
    EXPECT_EQ(snapshot(), before) << "while unfocused";
    w.e->sendFocusChange(true);
    w.wait(3);
    EXPECT_EQ(snapshot(), before) << "after the focus came back";
    EXPECT_TRUE(w.shown("Canvas_Game/PauseMenu"));
    w.click(kContinue);
    EXPECT_EQ(w.timeScale(), c.afterContinue);
    if (c.before == ShopWindowOpen) hud().UA_CloseShopWindow();
    EXPECT_EQ(w.timeScale(), 2);
    w.wait(2);
    EXPECT_GT(hud().timeCount, before.seconds);
  }
}

// The menu runs on as it was: no pause is taken and time goes on. No ad
// network fills, so no ad's pause stands in the way.
TEST(HudFocusLoss, OutsideAGameChangesNothing) {
  auto e = makeEngine();
  registerOffline(*e, "never");
  e->loadFirstScene("Entry");
  run(*e, 2);
  e->scenes().loadScene("Menu");
  run(*e, 2);
  double before = e->time().time;
  e->sendFocusChange(false);
  run(*e, 60);
  EXPECT_FALSE(e->system<GamePause>().paused());
  EXPECT_EQ(e->time().timeScale, 1);
  EXPECT_GT(e->time().time, before + 0.9);
  EXPECT_EQ(e->scenes().activeScene().name, "Menu");
}

}  // namespace
