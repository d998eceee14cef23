// A purchase is all-or-nothing even when the game is killed: a child process buys items frame after
// frame and is shot with SIGKILL at random moments; afterwards the coins spent always match the items
// owned, and nothing is negative.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/shop_screens.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/kill_child.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::int32_t kCoins = 10'000'000;  // enough for every purchase the rounds can make

struct Stored {
  std::int32_t goods = 0;
  std::int64_t items = 0;  // all counts together
  std::int64_t spent = 0;  // what the counts cost
};

Stored readStore(const hp::Prefs& p) {
  Stored s{p.getInt(Shop::goodsKey, 0)};
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    std::int32_t n = p.getInt(Game_Shop::keys[item], 0);
    EXPECT_GE(n, 0) << Game_Shop::keys[item];
    s.items += n;
    s.spent += std::int64_t(n) * *Game_Shop::Price(item);
  }
  return s;
}

// The child: starts the wallet and buys one item per frame, telling the parent the number of items
// owned after each purchase returned. Never returns.
[[noreturn]] void buyForever(const std::filesystem::path& file, int reportFd) {
  hp::Log::get().setStderr(false);
  auto r = hp::Prefs::open(file);
  if (!r.prefs) _exit(2);
  auto e = hp::test::makeEngine(std::move(r.prefs));
  e->scenes().add("Entry", [](hp::Engine& en) { hp::scenes::buildWallet(en); });
  e->loadFirstScene("Entry");
  e->frame(1.0f / 60);
  for (std::int64_t owned = readStore(e->prefs()).items;;) {
    if (Game_Shop::MY_Buy(int(owned % Game_Shop::kItemCount)) != Game_Shop::Purchase::Bought) _exit(3);
    e->frame(1.0f / 60);
    ++owned;
    if (write(reportFd, &owned, sizeof owned) != sizeof owned) _exit(4);
  }
}

TEST(CoinsCrash, APurchaseIsAllOrNothingUnderSigkill) {
  hp::test::TempDir dir;
  const auto file = dir / "settings.db";
  MultiSceneManager::ConfigureDateSource({});  // the children never wait on the network
  {
    auto r = hp::Prefs::open(file);
    ASSERT_TRUE(r.prefs) << r.error;
    r.prefs->setInt(Shop::goodsKey, kCoins);
    ASSERT_TRUE(r.prefs->save());
  }
  std::mt19937 rng(20240615);
  std::uniform_int_distribution<int> killAfterUs(0, 30000);

  constexpr int kKills = 40;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Shot only once it has bought something: the kill must land among purchases.
    const auto k = hp::test::runUntilKilled<std::int64_t>([&](int fd) { buyForever(file, fd); },
                                                         std::chrono::microseconds(killAfterUs(rng)), true);
    ASSERT_TRUE(k.reported && k.running) << "the buyer stopped by itself with " << k.exitCode;
    const std::int64_t reported = k.last;

    auto r = hp::Prefs::open(file);
    ASSERT_TRUE(r.prefs) << r.error;
    Stored s = readStore(*r.prefs);
    EXPECT_GE(s.goods, 0);
    EXPECT_EQ(s.goods + s.spent, kCoins) << "coins and items out of step after " << s.items << " purchases";
    // The purchase in flight when the kill came may or may not have made it.
    EXPECT_GE(s.items, reported);
    EXPECT_LE(s.items, reported + 1);
  }
}

}  // namespace
