// The four items, spent from their buttons in a real game: what each does, how long it lasts, when
// it is refused (spending nothing), what a press with none left does, and buying in the shop window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/gameplay/GameplayManager.h"
#include "tests/game/hud_world.h"

namespace {

using namespace hp::test;

const std::string kShopWindow = "Canvas_Game/ShopWindow";
const std::string kMap = "Canvas_Game/TeleportationMap";
const std::string kTextBoost = "Canvas_Game/TextBoost";
const std::string kTextBoostError = "Canvas_Game/TextBoostError";

float agentSpeed() { return student().navMeshAgent->speed; }

// Gauge units per game second while it fills, read over one frame of a fill in progress.
float fillRate(HudWorld& w) {
  EXPECT_TRUE(runUntil(*w.e, [] { return rule().FillValue() > 0.05f && rule().FillValue() < 0.6f; }, 5));
  float before = rule().FillValue();
  w.e->frame(1.0f / 60);
  return (rule().FillValue() - before) / w.e->time().deltaTime;
}

// Where the teacher stands, give or take what a physics step makes of a placed body.
void expectTeacherAt(hp::Vec3 p) { EXPECT_LT(hp::distance(teacher().transform().position(), p), 1e-3f); }

// The student has collected the notebook it was walking to.
void collectOne() { student().MY_NotebookGet(student().CurrentTarget()); }

struct EffectCase {
  const char* name;
  int item;
  std::function<void(HudWorld&)> before;  // what the game must hold for the item to work
  std::function<void(HudWorld&)> after;   // its effect, checked after the press
  bool confirms;                          // the confirmation shows (the teleport confirms nothing)
};

TEST(HudItems, EachItemTakesEffectFromItsButtonAndIsSpentOnce) {
  float freeSpeed = 0;
  hp::Vec3 collected{};
  const EffectCase cases[] = {
      {"speed-up", 0, [](HudWorld&) {}, [](HudWorld&) { EXPECT_TRUE(rule().isIncreasedSpeed); }, true},
      {"student slow-down", 1, [&](HudWorld&) { freeSpeed = agentSpeed(); },
       [&](HudWorld&) {
         EXPECT_TRUE(student().IsSlow());
         EXPECT_FLOAT_EQ(agentSpeed(), freeSpeed - GameplayManager::This()->boostSlowSpeedStudent);
       },
       true},
      {"teleport", 2, [](HudWorld&) {},
       [](HudWorld& w) {
         EXPECT_TRUE(w.shown(kMap));
         w.click(kMap + "/Card/Map/Point1");
         expectTeacherAt(hud().spawnPoints[1]->transform().position());
         EXPECT_FALSE(w.shown(kMap));
       },
       false},
      {"extra notebook", 3,
       [&](HudWorld&) {
         collected = student().CurrentTarget();
         collectOne();
       },
       [&](HudWorld& w) {
         EXPECT_EQ(w.text("Canvas_Game/InterfaceMenu/TextCountNotebooks"), "4");
         EXPECT_EQ(student().RemainingTargets().back(), collected);
       },
       true},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    HudSetup s;
    s.items[c.item] = 2;
    HudWorld w(s);
    c.before(w);
    w.useItem(c.item);
    c.after(w);
    EXPECT_EQ(Game_Shop::Count(c.item), 1);
    EXPECT_EQ(w.text(itemCount(c.item)), "1");
    EXPECT_EQ(w.colorOf(itemCount(c.item)), kGreen);
    EXPECT_EQ(w.shown(kTextBoost), c.confirms);
    EXPECT_FALSE(w.shown(kTextBoostError));
    w.wait(2.1);
    EXPECT_FALSE(w.shown(kTextBoost));
  }
}

// 30 s of game time: 15 s of the clock at double speed, and a pause does not count.
TEST(HudItems, TheSpeedUpDoublesTheFillFor30SecondsOfGameTimeAndCanThenBeUsedAgain) {
  struct Case {
    int speedMode;
    double pause;  // seconds of the clock spent in the pause menu right after the press
  };
  for (Case c : {Case{1, 0}, Case{2, 0}, Case{1, 12}}) {
    SCOPED_TRACE(testing::Message() << "speed mode " << c.speedMode << ", pause " << c.pause);
    HudSetup s;
    s.settings.speedMode = c.speedMode;
    s.autoStep = true;
    s.items[0] = 2;
    HudWorld w(s);
    holdStudentAt(student().transform().position());
    float normal = fillRate(w);
    double usedAt = w.e->time().time;
    w.useItem(0);
    if (c.pause > 0) {
      hud().UA_OpenPause(true);
      w.wait(c.pause);
      hud().UA_OpenPause(false);
    }
    EXPECT_NEAR(fillRate(w), 2 * normal, 0.01f * normal);
    runUntil(*w.e, [&] { return w.e->time().time >= usedAt + 29.5; }, 40);
    EXPECT_TRUE(rule().isIncreasedSpeed);
    runUntil(*w.e, [&] { return w.e->time().time >= usedAt + 30.5; }, 2);
    EXPECT_FALSE(rule().isIncreasedSpeed);
    EXPECT_NEAR(fillRate(w), normal, 0.01f * normal);
    w.useItem(0);
    EXPECT_TRUE(rule().isIncreasedSpeed);
    EXPECT_EQ(Game_Shop::Count(0), 0);
  }
}

// The paid slow-down is for the rest of the game: a floor pick-up's slow-down running out on top of
// it leaves it in force.
TEST(HudItems, TheSlowDownOutlastsAPickUpsSlowDownAndLastsTheGame) {
  HudSetup s;
  s.items[1] = 1;
  HudWorld w(s);
  holdStudentAt(student().transform().position());  // so the game lasts: it would run out of the small school
  float freeSpeed = agentSpeed();
  float slowed = freeSpeed - GameplayManager::This()->boostSlowSpeedStudent;
  w.useItem(1);
  w.wait(1);
  student().SetSlow(false);  // what the teacher's slow pick-up does to the student
  w.wait(GameplayManager::This()->boostSlowTime + 0.5);
  EXPECT_TRUE(student().IsSlow());
  EXPECT_FLOAT_EQ(agentSpeed(), slowed);
  w.wait(60);
  EXPECT_TRUE(student().IsSlow());
}

struct RefusalCase {
  const char* name;
  int item;
  std::function<void(HudWorld&)> before;
  const char* message;
  std::string level = kHudLevel;
};

TEST(HudItems, ARefusedItemSaysWhyForTwoSecondsAndSpendsNothing) {
  const RefusalCase cases[] = {
      {"a second speed-up within 30 s", 0, [](HudWorld& w) { w.useItem(0); }, "Speed is already increased"},
      {"a second slow-down", 1, [](HudWorld& w) { w.useItem(1); }, "Student is already slowed down"},
      {"a notebook before any is collected", 3, [](HudWorld&) {}, "There are already 7 notebooks on stage"},
      {"a notebook once all are collected", 3,
       [](HudWorld&) {
         while (student().state == StudentState::ToNotebook) collectOne();
       },
       "The student has already collected all the notebooks"},
      {"a teleport on a level without teleport points", 2, [](HudWorld&) {}, "There is no teleport point here",
       kChaseLevel},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    HudSetup s;
    s.items[c.item] = 3;
    s.level = c.level;
    HudWorld w(s);
    c.before(w);
    int count = Game_Shop::Count(c.item);
    int total = student().DefCountNote();
    w.useItem(c.item);
    EXPECT_EQ(Game_Shop::Count(c.item), count);
    EXPECT_EQ(student().DefCountNote(), total);
    EXPECT_FALSE(w.shown(kMap));
    EXPECT_TRUE(w.shown(kTextBoostError));
    EXPECT_EQ(w.text(kTextBoostError), c.message);
    w.wait(1.9);
    EXPECT_TRUE(w.shown(kTextBoostError));
    w.wait(0.2);
    EXPECT_FALSE(w.shown(kTextBoostError));
  }
}

// With none left (or fewer than none in an edited store) the press opens the shop window over a
// frozen game, with that item's counts in red, and nothing else happens.
TEST(HudItems, APressWithNoneLeftOpensTheShopWindowAndDoesNothingElse) {
  for (int stored : {0, -3}) {
    for (int item = 0; item < Game_Shop::kItemCount; ++item) {
      SCOPED_TRACE(testing::Message() << "item " << item << ", stored " << stored);
      HudSetup s;
      s.items[item] = stored;
      HudWorld w(s);
      collectOne();  // so the extra notebook would have something to give back
      hp::Vec3 teacherAt = teacher().transform().position();
      w.useItem(item);
      EXPECT_TRUE(w.shown(kShopWindow));
      EXPECT_EQ(w.timeScale(), 0);
      EXPECT_EQ(Game_Shop::Count(item), stored);
      EXPECT_EQ(w.text(shopCount(item)), std::to_string(stored));
      EXPECT_EQ(w.colorOf(shopCount(item)), kRed);
      EXPECT_EQ(w.colorOf(itemCount(item)), kRed);
      EXPECT_FALSE(rule().isIncreasedSpeed || student().IsSlow() || w.shown(kMap));
      EXPECT_EQ(student().DefCountNote(), 3);
      expectTeacherAt(teacherAt);
      EXPECT_FALSE(w.shown(kTextBoost) || w.shown(kTextBoostError));
    }
  }
}

// A teleport goes only where the map points, and only once per spent teleport.
TEST(HudItems, ATeleportNeedsTheMapOpenAndAPointItHas) {
  HudSetup s;
  s.items[2] = 1;
  HudWorld w(s);
  hp::Vec3 start = teacher().transform().position();
  hud().UA_Teleport(0);  // nothing spent, no map
  expectTeacherAt(start);
  w.useItem(2);
  for (int bad : {-1, 2, 99}) {
    SCOPED_TRACE(bad);
    hud().UA_Teleport(bad);
    expectTeacherAt(start);
    EXPECT_TRUE(w.shown(kMap));
  }
  w.click(kMap + "/Card/Map/Point0");
  hp::Vec3 there = hud().spawnPoints[0]->transform().position();
  expectTeacherAt(there);
  hud().UA_Teleport(1);  // the map has closed: a second teleport would be free
  expectTeacherAt(there);
  EXPECT_EQ(Game_Shop::Count(2), 0);
}

TEST(HudItems, TheExtraNotebookGoesBackOnTheRouteAndTheStudentCollectsIt) {
  HudSetup s;
  s.items[3] = 1;
  HudWorld w(s);
  ASSERT_TRUE(runUntil(*w.e, [] { return director().bookCount == 1; }, 30));
  w.useItem(3);
  EXPECT_EQ(student().DefCountNote(), 4);
  EXPECT_TRUE(runUntil(*w.e, [] { return director().bookCount == 4; }, 90));
  EXPECT_EQ(w.text("Canvas_Game/InterfaceMenu/CurrentBookCount"), "4");
  EXPECT_EQ(student().state, StudentState::ToExit);
}

// In speed mode 2: a purchase closes the window and the game goes on at 2; too few coins opens the
// coin shop over the window, and the game stays frozen with nothing bought.
TEST(HudShopWindow, BuysWithExactlyThePriceAndOpensTheCoinShopWithOneCoinLess) {
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    for (bool enough : {true, false}) {
      SCOPED_TRACE(testing::Message() << "item " << item << (enough ? ", enough" : ", one coin short"));
      int price = *Game_Shop::Price(item);
      HudSetup s;
      s.settings.speedMode = 2;
      s.coins = enough ? price : price - 1;
      HudWorld w(s);
      w.click("Canvas_Game/InterfaceMenu/Items/ButtonShop");
      EXPECT_EQ(w.timeScale(), 0);
      w.click(shopBuyButton(item));
      EXPECT_EQ(Game_Shop::Count(item), enough ? 1 : 0);
      EXPECT_EQ(w.coins(), enough ? 0 : price - 1);
      EXPECT_EQ(w.e->prefs().getInt(Shop::goodsKey, -1), w.coins());
      EXPECT_EQ(w.shown(kShopWindow), !enough);
      EXPECT_EQ(w.shown("Shop/PanelCoinShop"), !enough);
      EXPECT_EQ(w.timeScale(), enough ? 2 : 0);
      EXPECT_EQ(w.text(itemCount(item)), enough ? "1" : "0");
      EXPECT_EQ(w.colorOf(itemCount(item)), enough ? kGreen : kRed);
    }
  }
}

TEST(HudShopWindow, TheCloseButtonResumesAndGetCoinsOpensTheCoinShop) {
  HudSetup s;
  s.settings.speedMode = 2;
  HudWorld w(s);
  w.click("Canvas_Game/InterfaceMenu/Items/ButtonShop");
  w.click(kShopWindow + "/Card/ButtonGetCoins");
  EXPECT_TRUE(w.shown("Shop/PanelCoinShop"));
  w.click("Shop/PanelCoinShop/Card/ButtonClose");
  EXPECT_EQ(w.timeScale(), 0);
  w.click(kShopWindow + "/Card/ButtonClose");
  EXPECT_FALSE(w.shown(kShopWindow));
  EXPECT_EQ(w.timeScale(), 2);
}

}  // namespace
