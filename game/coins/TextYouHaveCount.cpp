/*
 * Finds its text widget once, then copies the balance in; without a wallet the old text stays.
 */
#include "game/coins/TextYouHaveCount.h"

#include <string>

#include "engine/core/game_object.h"
#include "game/coins/Shop.h"

void TextYouHaveCount::start() { _textYouHaveCount = gameObject().getComponent<hp::ui::Text>(); }

void TextYouHaveCount::update() {
  if (Shop* wallet = Shop::This()) _textYouHaveCount->text = std::to_string(wallet->Goods());
}
