/*
 * Puts a BackKey object in the scene and lists its steps in order: shop, achievements,
 * leaderboards. Overlays are included only if their owner already exists at the call.
 */
#include "scenes/back_key_setup.h"

#include "game/coins/Shop.h"
#include "game/input/back_key.h"
#include "game/services/GameServices_Screens.h"

namespace hp::scenes {

void addBackKey(Engine& e, Component& screen, std::string operation) {
  auto& key = e.createObject("BackKey").addComponent<controls::BackKey>();
  if (auto* shop = Shop::This()) key.steps.push_back({shop->go_PanelShop, shop, "UA_Close"});
  if (auto* services = e.findObjectOfType<GameServices_Screens>()) {
    key.steps.push_back({services->go_PanelAchievements, services, "UA_Close"});
    key.steps.push_back({services->go_PanelLeaderboards, services, "UA_Close"});
  }
  key.screen = &screen;
  key.screenOperation = std::move(operation);
  // Operations are named by text, so this check comes last, when the bindings are filled in.
  key.checkBindings();
}

}  // namespace hp::scenes
