// The item inventory and the menu's item shop: prices, buying against the balance, counts kept
// across restarts, and edited stores shown as they are without letting them buy anything.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"
#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"
#include "game/menu/PanelShop.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/shop_screens.h"
#include "scenes/ui_kit.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::run;

// Runs the item shop from stored preferences through to what the player sees. A test writes a
// balance or a count into the preferences, starts a scene with the wallet and the panel, buys
// through the button or by a direct call, and then compares the wallet, the store and the row's
// text and colour. Items are plain indices from 0 to 3, and the tables here, the preference keys
// and the expected arrays share that order. Stored values go in before the scene starts, so the
// wallet and the panel are built on them.
constexpr const char* kRows[] = {"IncreaseSpeed", "SlowStudent", "Teleportation", "AdditionalNotebook"};
// Indexed like kRows: item 1 is SlowStudent at 70 coins.
constexpr int kPrices[] = {20, 70, 30, 50};
constexpr hp::ui::Color kGreen{0, 1, 0, 1};
constexpr hp::ui::Color kRed{1, 0, 0, 1};

// A menu scene with the wallet and the item shop panel open.
struct ShopWorld {
  std::unique_ptr<hp::Engine> e;
  PanelShop* panel = nullptr;

  explicit ShopWorld(std::unique_ptr<hp::Prefs> prefs = nullptr) : e(hp::test::makeEngine(std::move(prefs))) {
    MultiSceneManager::ConfigureDateSource({});  // no network date: the allowance stays as stored
    // The callback runs when the scene loads, so panel stays null until start(). It keeps this, so
    // a ShopWorld must not be moved once built.
    e->scenes().add("Menu", [this](hp::Engine& en) {
      hp::scenes::buildWallet(en);
      panel = &hp::scenes::buildItemShopPanel(hp::scenes::kit::canvas(en, "Canvas_Menu"));
      panel->gameObject().setActive(true);
    });
  }
  // Call it after the preferences are set and before using panel or the path helpers, since the
  // scene's objects don't exist earlier.
  Shop& start() {
    e->loadFirstScene("Menu");
    run(*e, 2);
    return *Shop::This();
  }
  hp::Prefs& prefs() { return e->prefs(); }
  static std::string path(int item, const char* leaf) {
    return std::string("Canvas_Menu/PanelShop/") + kRows[item] + "/" + leaf;
  }
  std::string countText(int item) { return *hp::ui::inspect(*e, path(item, "Count")).text; }
  hp::ui::Color countColor(int item) { return e->find(path(item, "Count"))->getComponent<hp::ui::Text>()->color; }
  bool buyable(int item) { return *hp::ui::inspect(*e, path(item, "ButtonBuy")).interactable; }
};

TEST(ItemShop, PricesAndKeysAsTheTableHasThem) {
  auto e = hp::test::makeEngine();
  for (int item = 0; item < Game_Shop::kItemCount; ++item) EXPECT_EQ(Game_Shop::Price(item), kPrices[item]);
  EXPECT_EQ(int(Game_Shop::COSTS::INCREASE_SPEED), 20);
  EXPECT_EQ(int(Game_Shop::COSTS::SLOW_STUDENT), 70);
  EXPECT_EQ(int(Game_Shop::COSTS::TELEPORTATION), 30);
  EXPECT_EQ(int(Game_Shop::COSTS::ADDITIONAL_NOTEBOOK), 50);
  // The indices just outside 0 to 3 have no price.
  EXPECT_FALSE(Game_Shop::Price(-1));
  EXPECT_FALSE(Game_Shop::Price(4));
  // Each item gets a different count, so two swapped keys would show up below.
  Game_Shop::IncreaseSpeed(1);
  Game_Shop::SlowStudent(2);
  Game_Shop::Teleportation(3);
  Game_Shop::AdditionalNotebook(4);
  EXPECT_EQ(e->prefs().getInt("Game_Shop : IncreaseSpeed", 0), 1);
  EXPECT_EQ(e->prefs().getInt("Game_Shop : SlowStudent", 0), 2);
  EXPECT_EQ(e->prefs().getInt("Game_Shop : Teleportation", 0), 3);
  EXPECT_EQ(e->prefs().getInt("Game_Shop : AdditionalNotebook", 0), 4);
}

TEST(ItemShop, WritingACountSavesItAtOnce) {
  hp::test::TempDir dir;
  auto r = hp::Prefs::open(dir / "settings.db");
  ASSERT_TRUE(r.prefs) << r.error;
  auto e = hp::test::makeEngine(std::move(r.prefs));
  // Taken after the engine is made, so only the write below is counted. No frame runs in between,
  // so the commit must come from the call itself.
  auto commits = e->prefs().commitCount();
  Game_Shop::Teleportation(5);
  EXPECT_EQ(e->prefs().commitCount(), commits + 1);
  EXPECT_FALSE(e->prefs().dirty());
}

struct BuyCase {
  int item;
  bool enough;  // exactly the price, or one coin less
};
class ItemShopBuy : public ::testing::TestWithParam<BuyCase> {};

TEST_P(ItemShopBuy, SellsOneItemWhenTheBalanceCoversThePrice) {
  const auto [item, enough] = GetParam();
  ShopWorld w;
  // For item 1 this gives 70 coins, which is just enough, or 69, which is one short.
  int coins = kPrices[item] - (enough ? 0 : 1);
  w.prefs().setInt("Shop : Goods", coins);
  Shop& shop = w.start();
  EXPECT_EQ(w.buyable(item), enough);
  if (enough) {
    ASSERT_TRUE(hp::ui::click(*w.e, ShopWorld::path(item, "ButtonBuy")));
  } else {
    w.panel->UA_Buy(item);  // the button is disabled; the shop still checks by itself
  }
  run(*w.e, 1);
  EXPECT_EQ(shop.Goods(), enough ? 0 : coins);
  EXPECT_EQ(w.prefs().getInt("Shop : Goods", -1), enough ? 0 : coins);
  // Looks at all four items, so a purchase credited to the wrong one fails as well. Only the
  // bought item may go to 1 and turn green.
  for (int other = 0; other < Game_Shop::kItemCount; ++other) {
    int want = other == item && enough ? 1 : 0;
    EXPECT_EQ(Game_Shop::Count(other), want) << other;
    EXPECT_EQ(w.prefs().getInt(Game_Shop::keys[other], 0), want) << other;
    EXPECT_EQ(w.countText(other), std::to_string(want)) << other;
    EXPECT_EQ(w.countColor(other), want ? kGreen : kRed) << other;
  }
  // Holds in both cases: the balance is now 0, or still one coin below the price.
  EXPECT_FALSE(w.buyable(item)) << "nothing is left to pay for another";
}

INSTANTIATE_TEST_SUITE_P(EachItem, ItemShopBuy,
                         ::testing::Values(BuyCase{0, true}, BuyCase{0, false}, BuyCase{1, true}, BuyCase{1, false},
                                           BuyCase{2, true}, BuyCase{2, false}, BuyCase{3, true}, BuyCase{3, false}));

struct AffordCase {
  int coins;
  // In item order, not price order: 50 coins cover items 0, 2 and 3 (20, 30 and 50) but not item 1
  // at 70.
  std::array<bool, 4> buyable;
};
class ItemShopAfford : public ::testing::TestWithParam<AffordCase> {};

TEST_P(ItemShopAfford, ButtonsEnabledExactlyWhenTheBalanceCoversThePrice) {
  ShopWorld w;
  w.prefs().setInt("Shop : Goods", GetParam().coins);
  w.start();
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    EXPECT_EQ(w.buyable(item), GetParam().buyable[item]) << item;
    EXPECT_EQ(w.countText(item), "0");
    EXPECT_EQ(w.countColor(item), kRed);
  }
}

// 20, 50 and 70 each equal a price, so a strict comparison in place of "at least" would fail.
// INT_MIN catches a check that subtracts the price first, as that would overflow.
INSTANTIATE_TEST_SUITE_P(Balances, ItemShopAfford,
                         ::testing::Values(AffordCase{0, {false, false, false, false}},
                                           AffordCase{20, {true, false, false, false}},
                                           AffordCase{50, {true, false, true, true}},
                                           AffordCase{70, {true, true, true, true}},
                                           AffordCase{-100, {false, false, false, false}},
                                           AffordCase{INT_MIN, {false, false, false, false}}));

TEST(ItemShop, CountsAndBalanceSurviveARestart) {
  hp::test::TempDir dir;
  {
    // The inner scope destroys the first engine and its preferences before the same file is opened
    // again, so the second world can know only what was stored.
    auto r = hp::Prefs::open(dir / "settings.db");
    ASSERT_TRUE(r.prefs) << r.error;
    ShopWorld w(std::move(r.prefs));
    w.prefs().setInt("Shop : Goods", 200);
    w.start();
    // The balance goes from 200 to 130, 80 and 30, so every click here finds its button
    // affordable.
    ASSERT_TRUE(hp::ui::click(*w.e, ShopWorld::path(1, "ButtonBuy")));
    run(*w.e, 1);
    ASSERT_TRUE(hp::ui::click(*w.e, ShopWorld::path(3, "ButtonBuy")));
    run(*w.e, 1);
    ASSERT_TRUE(hp::ui::click(*w.e, ShopWorld::path(3, "ButtonBuy")));
    run(*w.e, 1);
  }
  auto r = hp::Prefs::open(dir / "settings.db");
  ASSERT_TRUE(r.prefs) << r.error;
  ShopWorld w(std::move(r.prefs));
  Shop& shop = w.start();
  EXPECT_EQ(shop.Goods(), 200 - 70 - 50 - 50);
  // Item 1 was bought once and item 3 twice.
  const int want[] = {0, 1, 0, 2};
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    EXPECT_EQ(Game_Shop::Count(item), want[item]) << item;
    EXPECT_EQ(w.countText(item), std::to_string(want[item])) << item;
  }
}

// The stored value may be an integer, a float or a string, to imitate a store edited by hand.
struct StoredCountCase {
  hp::Prefs::Value stored;
  const char* shown;
  bool green;
};
class ItemShopStored : public ::testing::TestWithParam<StoredCountCase> {};

TEST_P(ItemShopStored, AnEditedCountIsShownAsStored) {
  ShopWorld w;
  // Picks the setter by the type the case holds, so the value is stored under that type and not
  // converted to an integer first.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>)
          w.prefs().setInt(Game_Shop::keys[2], v);
        else if constexpr (std::is_same_v<V, float>)
          w.prefs().setFloat(Game_Shop::keys[2], v);
        else
          w.prefs().setString(Game_Shop::keys[2], v);
      },
      GetParam().stored);
  w.start();
  EXPECT_EQ(w.countText(2), GetParam().shown);
  EXPECT_EQ(w.countColor(2), GetParam().green ? kGreen : kRed);
}

// Integers appear unchanged, even -3, but only a count above zero is green. A value of another
// type reads as 0, so 2.5 shows "0" and not "2".
INSTANTIATE_TEST_SUITE_P(Edited, ItemShopStored,
                         ::testing::Values(StoredCountCase{std::int32_t{-3}, "-3", false},
                                           StoredCountCase{std::int32_t{INT_MAX}, "2147483647", true},
                                           StoredCountCase{std::string("lots"), "0", false},
                                           StoredCountCase{2.5f, "0", false}));

struct RefusalCase {
  const char* name;
  int goods;
  int item;
  int storedCount;  // of item 2, the teleport
  Game_Shop::Purchase want;
};
class ItemShopRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ItemShopRefusal, ARefusedPurchaseSpendsAndGivesNothing) {
  const RefusalCase& c = GetParam();
  ShopWorld w;
  w.prefs().setInt("Shop : Goods", c.goods);
  w.prefs().setInt(Game_Shop::keys[2], c.storedCount);
  Shop& shop = w.start();
  // Log lines from before this mark are ignored, so the limit message must come from the attempts
  // below.
  auto mark = hp::Log::get().mark();
  // Tried twice, straight through the shop and then through the panel; neither way may change the
  // balance or a count.
  EXPECT_EQ(Game_Shop::MY_Buy(c.item), c.want);
  w.panel->UA_Buy(c.item);
  run(*w.e, 1);
  EXPECT_EQ(shop.Goods(), c.goods);
  EXPECT_EQ(w.prefs().getInt("Shop : Goods", 0), c.goods);
  for (int item = 0; item < Game_Shop::kItemCount; ++item)
    EXPECT_EQ(Game_Shop::Count(item), item == 2 ? c.storedCount : 0) << item;
  if (c.want == Game_Shop::Purchase::CountAtLimit) {
    EXPECT_TRUE(hp::Log::get().contains("Game_Shop : Teleportation is at its limit, nothing bought", mark));
  }
}

// Each case leaves one reason to refuse. 20 coins would pay for the cheapest item, so a bad index
// is refused for the index. 1000 coins cover the teleport's 30, so only its count of INT_MAX,
// which cannot take one more, stands in the way.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ItemShopRefusal,
    ::testing::Values(RefusalCase{"BelowZero", 20, -1, 0, Game_Shop::Purchase::NotAnItem},
                      RefusalCase{"PastTheLast", 20, 4, 0, Game_Shop::Purchase::NotAnItem},
                      RefusalCase{"NegativeBalance", -100, 0, 0, Game_Shop::Purchase::TooFewCoins},
                      RefusalCase{"AbsurdNegativeBalance", INT_MIN, 1, 0, Game_Shop::Purchase::TooFewCoins},
                      RefusalCase{"CountAtTheIntLimit", 1000, 2, INT_MAX, Game_Shop::Purchase::CountAtLimit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemShop, WithoutAWalletNothingIsBought) {
  // No scene is loaded, so no wallet exists, yet the item counts can still be read from the
  // engine's preferences.
  auto e = hp::test::makeEngine();
  auto mark = hp::Log::get().mark();
  EXPECT_EQ(Game_Shop::MY_Buy(0), Game_Shop::Purchase::NoWallet);
  // Called without an argument it returns the count, here still 0 after the refused purchase.
  EXPECT_EQ(Game_Shop::IncreaseSpeed(), 0);
  EXPECT_TRUE(hp::Log::get().contains("no coin wallet", mark));
}

}  // namespace
