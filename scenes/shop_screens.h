#pragma once
// The coin wallet with its panels, and the menu's item shop panel.
#include "engine/core/engine.h"
#include "game/coins/Shop.h"
#include "game/menu/PanelShop.h"

namespace hp::scenes {

// The wallet's canvas draws over every scene's own.
inline constexpr int kWalletSortOrder = 100;

// The persistent wallet: a root object "Shop" with its canvas and the coin shop, error and pause
// panels as children (all hidden until opened), so they live exactly as long as the wallet.
Shop& buildWallet(Engine& e);

// The item shop panel "PanelShop" under `parent` (the menu's canvas), hidden until the menu opens it.
PanelShop& buildItemShopPanel(GameObject& parent);

}  // namespace hp::scenes
