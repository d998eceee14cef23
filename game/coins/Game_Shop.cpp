#include "game/coins/Game_Shop.h"

#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "game/coins/Shop.h"

namespace {

hp::Prefs& prefs() { return hp::Engine::current()->prefs(); }
bool isItem(int itemNumber) { return itemNumber >= 0 && itemNumber < Game_Shop::kItemCount; }

constexpr Game_Shop::COSTS kPrices[Game_Shop::kItemCount] = {
    Game_Shop::COSTS::INCREASE_SPEED, Game_Shop::COSTS::SLOW_STUDENT, Game_Shop::COSTS::TELEPORTATION,
    Game_Shop::COSTS::ADDITIONAL_NOTEBOOK};

}  // namespace

int Game_Shop::Count(int itemNumber) { return isItem(itemNumber) ? prefs().getInt(keys[itemNumber], 0) : 0; }

void Game_Shop::SetCount(int itemNumber, int value) {
  if (!isItem(itemNumber)) return;
  prefs().setInt(keys[itemNumber], value);
  prefs().save();
}

std::optional<int> Game_Shop::Price(int itemNumber) {
  if (!isItem(itemNumber)) return std::nullopt;
  return int(kPrices[itemNumber]);
}

Game_Shop::Purchase Game_Shop::MY_Buy(int itemNumber) {
  auto price = Price(itemNumber);
  if (!price) return Purchase::NotAnItem;
  Shop* wallet = Shop::This();
  if (!wallet) {
    hp::log::warning("Game_Shop: no coin wallet in this run, nothing bought");
    return Purchase::NoWallet;
  }
  if (wallet->Goods() < *price) return Purchase::TooFewCoins;
  int count = Count(itemNumber);
  if (count == std::numeric_limits<int>::max()) {
    hp::log::warning(std::string("Game_Shop: ") + keys[itemNumber] + " is at its limit, nothing bought");
    return Purchase::CountAtLimit;
  }
  // The count and the balance are written in the same frame and reach the disk in one transaction
  // (the save below, or the end-of-frame commit if the disk refuses it now): a crash keeps both the
  // item and the payment, or neither. Saving the count on its own first would hand out a free item
  // to a crash between the two writes.
  prefs().setInt(keys[itemNumber], count + 1);
  wallet->Goods(wallet->Goods() - *price);
  prefs().save();
  return Purchase::Bought;
}
