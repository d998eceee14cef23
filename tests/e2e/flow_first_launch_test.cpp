// A first launch through the real binary's automation channel: the news page by page, then the
// menu with the welcome gift's 50 coins; the next launch goes straight to the menu, gift given.
#include "scenes/whats_new_scene.h"
#include "tests/e2e/flow_session.h"

namespace {

using namespace hp::test::flow;

const std::string kNext = "Canvas_WhatsNew/Card/ButtonNext";
const std::string kGift = "Canvas_Menu/PanelGift50Coins";
const std::string kCoins = "Canvas_Menu/Main/Coins/Count";
const char* kGiftKey = "BonusesSystem_Controller - _Gift_50_Coins";
const char* kGoodsKey = "Shop : Goods";

TEST(FlowFirstLaunch, TheNewsThenTheMenuWithTheWelcomeGiftOnce) {
  Player player;
  auto news = hp::scenes::loadNews(HP_SOURCE_DIR "/data");
  ASSERT_GE(news.pages.size(), 2u);
  std::vector<json> first{waitScene("WhatsNew"), expectNoPref(kGoodsKey), expectNoPref(kGiftKey)};
  for (std::size_t i = 0; i < news.pages.size(); ++i)
    first += {expectPath("Canvas_WhatsNew/Card/Head", {{"text", news.pages[i].head}}),
              expectPath(kNext, {{"text", i + 1 < news.pages.size() ? "NEXT >>" : "START!"}}), click(kNext)};
  first += {
      waitScene("Menu"),
      expectPref(news.version, 1),
      expectPref(kGoodsKey, 50),
      expectPref(kGiftKey, 1),
      expectPath(kCoins, {{"text", "50"}}),
      advance(1),  // the notice comes a moment after the menu
      expectPath(kGift, {{"active", true}}),
      expectPath(kGift + "/Title", {{"text", "A WELCOME GIFT!"}}),
      expectPath(kGift + "/Text", {{"text", "50 coins are in your wallet.\nSpend them on items in the item shop."}}),
      click(kGift + "/ButtonThanks"),
      expectPath(kGift, {{"active", false}}),
      expectPath("Canvas_Menu/PanelMenu", {{"active", false}}),
  };
  player.launch(first);

  player.launch({waitScene("Menu", 5),  // the news was seen: no page stops the way
                 advance(3), expectPath(kGift, {{"active", false}}), expectPref(kGoodsKey, 50),
                 expectPath(kCoins, {{"text", "50"}})});
}

}  // namespace
