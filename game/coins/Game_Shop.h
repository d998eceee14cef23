#pragma once
// The player's consumable items: one count per item, kept only in the settings store, and the price
// table. Item numbers: 0 speed-up, 1 student slow-down, 2 teleport, 3 extra notebook.
#include <optional>

#include "engine/core/component.h"

class Game_Shop : public hp::Component {
 public:
  enum class COSTS : int { INCREASE_SPEED = 20, SLOW_STUDENT = 70, TELEPORTATION = 30, ADDITIONAL_NOTEBOOK = 50 };

  static constexpr int kItemCount = 4;
  static constexpr const char* keys[kItemCount] = {"Game_Shop : IncreaseSpeed", "Game_Shop : SlowStudent",
                                                   "Game_Shop : Teleportation", "Game_Shop : AdditionalNotebook"};

  // Each count reads its key (0 when absent, any stored value as it is). Writing one stores it and
  // saves the store at once.
  static int IncreaseSpeed() { return Count(0); }
  static void IncreaseSpeed(int v) { SetCount(0, v); }
  static int SlowStudent() { return Count(1); }
  static void SlowStudent(int v) { SetCount(1, v); }
  static int Teleportation() { return Count(2); }
  static void Teleportation(int v) { SetCount(2, v); }
  static int AdditionalNotebook() { return Count(3); }
  static void AdditionalNotebook(int v) { SetCount(3, v); }

  // By item number; 0 for a number outside 0..3, and writing such a number does nothing.
  static int Count(int itemNumber);
  static void SetCount(int itemNumber, int value);
  // The price in coins, or empty for a number outside 0..3.
  static std::optional<int> Price(int itemNumber);

  enum class Purchase {
    Bought,
    NotAnItem,     // a number outside 0..3: nothing happens
    NoWallet,      // no coin wallet in this run: nothing can be bought
    TooFewCoins,   // the balance is below the price (a negative balance buys nothing)
    CountAtLimit,  // one more would overflow the count: refused, nothing spent
  };
  // Sells one item against the wallet's balance: both item shops buy through here, so the balance
  // check and the all-or-nothing write are the same for both.
  static Purchase MY_Buy(int itemNumber);
};
