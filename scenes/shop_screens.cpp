/*
 * Builds the widget trees of the coin wallet and the menu's item shop, then hands the components
 * pointers to the widgets they change while running. Data flows two ways: buttons call the
 * component's operations by name through onClick, and the component writes counts and messages
 * through the stored pointers. The component must exist before its buttons are bound, and the
 * pointers must be set before it is first used. Every panel starts hidden.
 */
#include "scenes/shop_screens.h"

#include "game/coins/ButtonAllowWatchVideos.h"
#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"
#include "game/coins/TextYouHaveCount.h"
#include "game/menu/PanelShop.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;

namespace {

// A hidden full-screen panel whose shade takes every press, so nothing behind it can be touched,
// with a card in the middle for its content.
GameObject& modal(GameObject& parent, const std::string& name, Vec2 cardSize) {
  // The root itself has no image; it only groups shade and card so that one setActive shows or
  // hides both. The shade is created first, which makes the card the later sibling.
  auto& root = box(parent, name, Box::fill());
  panel(root, "Shade", Box::fill(), palette::shade);
  panel(root, "Card", Box::at({0.5f, 0.5f}, cardSize), palette::paper);
  root.setActive(false);
  return root;
}

// Only for a root made by modal: the lookup is by name and its result is used unchecked.
GameObject& card(GameObject& modalRoot) { return *modalRoot.find("Card"); }

// "You have N coins", with N kept up to date from the wallet.
void balanceLine(GameObject& parent, const Box& b) {
  auto& line = box(parent, "Balance", b);
  label(line, "YouHave", Box{{0, 0}, {0.4f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "You have", 40).hAlign =
      ui::HAlign::Right;
  label(line, "Coins", Box{{0.4f, 0}, {0.6f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "0", 48)
      .gameObject()
      .addComponent<TextYouHaveCount>();
  label(line, "CoinsWord", Box{{0.6f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "coins", 40).hAlign = ui::HAlign::Left;
}

// Boxes made with Box::at use the anchor as pivot too, so a y offset of 30 on a top anchor puts
// the title's upper edge 30 below the card's.
void buildCoinShop(GameObject& root, Shop& shop) {
  auto& panelRoot = modal(root, "PanelCoinShop", {1100, 780});
  auto& c = card(panelRoot);
  label(c, "Title", Box::at({0.5f, 0}, {900, 100}, {0, 30}), "COIN SHOP", 64);
  balanceLine(c, Box::at({0.5f, 0}, {800, 80}, {0, 150}));
  auto& watch = button(c, "ButtonWatchAds", Box::at({0.5f, 0.5f}, {640, 130}, {40, 30}), "WATCH A VIDEO: +20 COINS");
  // Sits just left of the button: the button spans x -280 to 360 from the card's middle, the arrow
  // -405 to -295, leaving a gap of 15.
  auto& arrow = panel(c, "Arrow", Box::at({0.5f, 0.5f}, {110, 110}, {-350, 30}), palette::accent);
  arrow.raycastTarget = false;
  label(arrow.gameObject(), "Text", Box::fill(), "\u25B6", 60, palette::chalk);
  auto& badge = panel(c, "FreeCoins", Box::at({0.5f, 0.5f}, {160, 60}, {330, -50}), palette::chalkboard);
  // The badge overlaps the button's upper right corner (x 250 to 360, y -35 to -20), so without
  // this it would swallow presses meant for the button.
  badge.raycastTarget = false;
  label(badge.gameObject(), "Text", Box::fill(), "FREE", 36, palette::chalk);
  badge.gameObject().addComponent<ButtonAllowWatchVideos>();
  label(c, "VideosLeft", Box::at({0.5f, 1}, {500, 70}, {-60, -190}), "Videos left today:", 40).hAlign =
      ui::HAlign::Right;
  // Starts where the caption ends: the caption reaches -60 + 250 = 190, and this box begins at 250
  // - 60 = 190.
  auto& left = label(c, "WatchAdsAwailableCount", Box::at({0.5f, 1}, {120, 70}, {250, -190}), "0", 48);
  auto& close = button(c, "ButtonClose", Box::at({1, 0}, {90, 90}, {-20, 20}), "X", palette::muted);
  close.focusPriority = -1;
  onClick(watch, shop, "UA_GetForWatchAds");
  onClick(close, shop, "UA_Close");
  shop.go_PanelShop = &panelRoot;
  shop.button_WatchAds = &watch;
  shop.image_Arrow = &arrow;
  shop.text_WatchAdsAwailableCount = &left;
}

// The message starts empty and is filled through text_ErrorNumber. OK runs the same UA_Close as
// the coin shop's X, so a change to that operation affects both panels.
void buildError(GameObject& root, Shop& shop) {
  auto& panelRoot = modal(root, "PanelError", {900, 420});
  auto& c = card(panelRoot);
  auto& message = label(c, "Message", Box::at({0.5f, 0}, {800, 200}, {0, 40}), "", 44);
  auto& ok = button(c, "ButtonOk", Box::at({0.5f, 1}, {300, 110}, {0, -40}), "OK");
  onClick(ok, shop, "UA_Close");
  shop.go_PanelError = &panelRoot;
  shop.text_ErrorNumber = &message;
}

void buildPause(GameObject& root, Shop& shop) {
  auto& panelRoot = modal(root, "PanelPause", {800, 420});
  auto& c = card(panelRoot);
  label(c, "Title", Box::at({0.5f, 0}, {700, 120}, {0, 50}), "PAUSED", 72);
  auto& resume = button(c, "ButtonContinue", Box::at({0.5f, 1}, {400, 120}, {0, -50}), "CONTINUE");
  // The argument is part of the operation's text, so this button can only end the pause.
  onClick(resume, shop, "MY_GamePause(false)");
  shop.go_PanelPause = &panelRoot;
}

struct ItemRow {
  const char* name;  // object name: the item's property
  const char* title;
  const char* about;
};
// The position in this table is the item's number: it selects the price, goes into the buy
// operation and decides which PanelShop fields the row's widgets land in. Reordering the rows
// means reordering those as well. An extra row does not compile, but a missing one leaves null
// texts.
constexpr ItemRow kItemRows[Game_Shop::kItemCount] = {
    {"IncreaseSpeed", "Speed-up", "The ruler fills twice as fast for 30 s"},
    {"SlowStudent", "Student slow-down", "The student is slower for the rest of the game"},
    {"Teleportation", "Teleport", "Moves the teacher to a point you choose"},
    {"AdditionalNotebook", "Extra notebook", "A collected notebook goes back on the student's route"},
};

// The parts of a row that PanelShop keeps hold of; the title and description never change after
// building.
struct RowWidgets {
  ui::Text* count;
  ui::Button* buy;
};

RowWidgets itemRow(GameObject& parent, PanelShop& shop, int item) {
  const ItemRow& r = kItemRows[item];
  // Rows are 150 apart and 140 high, leaving 10 between them: items 0 to 3 start at 260, 410, 560
  // and 710, and the last ends at 850 inside the 900 high card. A fifth row would not fit.
  auto& row = box(parent, r.name, Box::at({0.5f, 0}, {1380, 140}, {0, 260 + 150.0f * item}));
  label(row, "Title", Box{{0, 0}, {0, 0.55f}, {0, 0.5f}, {620, 0}, {20, 0}}, r.title, 44).hAlign = ui::HAlign::Left;
  auto& about = label(row, "About", Box{{0, 0.55f}, {0, 1}, {0, 0.5f}, {760, 0}, {20, 0}}, r.about, 28, palette::muted);
  about.hAlign = ui::HAlign::Left;
  auto& count = label(row, "Count", Box::at({1, 0.5f}, {200, 100}, {-440, 0}), "0", 56);
  // The price is dereferenced unchecked, so each item number below kItemCount must have one. The
  // caption is made once and does not follow a later price change.
  std::string price = std::to_string(*Game_Shop::Price(item)) + " COINS";
  auto& buy = button(row, "ButtonBuy", Box::at({1, 0.5f}, {340, 110}, {-20, 0}), "BUY: " + price);
  // Item 2 becomes "UA_Buy(2)".
  onClick(buy, shop, "UA_Buy(" + std::to_string(item) + ")");
  return {&count, &buy};
}

}  // namespace

Shop& buildWallet(Engine& e) {
  // One build scope: the wallet's creation call (and a duplicate's self-removal) waits until its
  // panels are all there.
  e.beginBuild();
  auto& root = canvas(e, "Shop", kWalletSortOrder);
  auto& shop = root.addComponent<Shop>();
  buildCoinShop(root, shop);
  buildError(root, shop);
  buildPause(root, shop);
  e.endBuild();
  return shop;
}

// Unlike the modal panels this is a bare card with no shade, so it does not block presses outside
// its own area. The local name card hides the helper function of the same name.
PanelShop& buildItemShopPanel(GameObject& parent) {
  auto& card = panel(parent, "PanelShop", Box::at({0.5f, 0.5f}, {1500, 900}), palette::paper);
  auto& g = card.gameObject();
  auto& shop = g.addComponent<PanelShop>();
  label(g, "Title", Box::at({0.5f, 0}, {900, 100}, {0, 30}), "ITEM SHOP", 64);
  balanceLine(g, Box::at({0.5f, 0}, {800, 80}, {0, 140}));
  // The pointers hold nothing usable until the loop has filled each row.
  RowWidgets rows[Game_Shop::kItemCount];
  for (int item = 0; item < Game_Shop::kItemCount; ++item) rows[item] = itemRow(g, shop, item);
  // The indexes follow kItemRows. Despite their names, the button_ fields receive the buy buttons,
  // not the counts.
  shop.text_IncreasesSpeedCount = rows[0].count;
  shop.text_SlowsStudentCount = rows[1].count;
  shop.text_TeleportationsCount = rows[2].count;
  shop.text_AdditionalNotebooksCount = rows[3].count;
  shop.button_IncreasesSpeedCount = rows[0].buy;
  shop.button_SlowsStudentCount = rows[1].buy;
  shop.button_TeleportationsCount = rows[2].buy;
  shop.button_AdditionalNotebooksCount = rows[3].buy;
  g.setActive(false);
  return shop;
}

}  // namespace hp::scenes
