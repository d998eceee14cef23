// Every screen fits every window: through the real binary's automation channel a first launch walks
// the news, the menu and each of its panels (the options and keys pages, the kept replays), the shops, the game services' screens, a game's HUD and
// windows and the results, and on each asks, at every window size a desktop player may have, where
// the widgets the player can use lie. Each must lie inside the window and none may overlap another.
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "scenes/whats_new_scene.h"
#include "tests/e2e/flow_session.h"
#include "tests/support/recorded_game.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace hp::test::flow;

struct Size {
  int w, h;
};
// 4:3, 4:3, 5:4, 16:9 small and large, 21:9.
constexpr Size kSizes[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1280, 720}, {1920, 1080}, {2560, 1080}};

const std::string kMenu = "Canvas_Menu/";
const std::string kHud = "Canvas_Game/";
const std::string kServices = "GameServices_Controller/";

json screenSize(Size s) { return {{"cmd", "screen_size"}, {"width", s.w}, {"height", s.h}}; }

std::string sizeText(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// A screen as it stands: which one, and the widgets that show it is really open.
struct Screen {
  Screen(std::string n, std::string mark) : name(std::move(n)), marks{std::move(mark)} {}
  Screen(std::string n, std::vector<std::string> m) : name(std::move(n)), marks(std::move(m)) {}
  std::string name;
  std::vector<std::string> marks;
};

// The widgets of the screen at every size, asked with ids "<screen> <size>"; the play goes on at 1280 x 720.
std::vector<json> measure(const Screen& s, std::vector<Screen>& screens) {
  screens.push_back(s);
  std::vector<json> c;
  for (Size size : kSizes) c += {screenSize(size), {{"cmd", "widgets"}, {"id", s.name + " " + sizeText(size)}}};
  c.push_back(screenSize({1280, 720}));
  return c;
}

struct Box {
  std::string path;
  double x, y, w, h;
};

std::vector<Box> boxes(const json& answer) {
  std::vector<Box> out;
  for (const json& w : answer.value("widgets", json::array())) {
    const json& r = w["rect"];
    out.push_back({w["path"], r[0], r[1], r[2], r[3]});
  }
  return out;
}

// Half a pixel of slack for the float layout; widgets that only share an edge do not overlap.
constexpr double kSlack = 0.5;

bool overlap(const Box& a, const Box& b) {
  return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > kSlack &&
         std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > kSlack;
}

void expectFits(const Screen& screen, Size size, const json& answer) {
  SCOPED_TRACE(screen.name + " at " + sizeText(size));
  ASSERT_EQ(answer.value("window", json()), json::array({size.w, size.h}));
  auto list = boxes(answer);
  for (const std::string& mark : screen.marks)
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const Box& b) { return b.path == mark; }))
        << mark << " is not among the usable widgets: " << answer.dump();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Box& a = list[i];
    EXPECT_TRUE(a.w > 0 && a.h > 0 && a.x >= -kSlack && a.y >= -kSlack && a.x + a.w <= size.w + kSlack &&
                a.y + a.h <= size.h + kSlack)
        << a.path << " at (" << a.x << ", " << a.y << ") " << a.w << " x " << a.h << " leaves the window";
    for (std::size_t j = i + 1; j < list.size(); ++j)
      EXPECT_FALSE(overlap(a, list[j])) << a.path << " overlaps " << list[j].path;
  }
}

// Six kept games: one more than the menu's list shows at once.
void shelveSixGames(const std::filesystem::path& dataDir) {
  hp::test::TempDir recorded;
  const auto game = hp::test::recordSelfPlayGame(recorded.path());
  std::filesystem::create_directories(dataDir / "replays");
  for (int i = 1; i <= 6; ++i)
    std::filesystem::copy_file(game, dataDir / "replays" / ("2026010" + std::to_string(i) + "-090000-001-easy-win.hpreplay"));
}

TEST(FlowLayout, EveryScreenFitsEveryWindowWithNoWidgetOverTheOther) {
  const std::string news = "Canvas_WhatsNew/Card/", beforeStart = kMenu + "PanelSettingsBeforeStart/Card/",
                    items = kHud + "InterfaceMenu/Items/", options = kMenu + "PanelSettings/PanelOptions/",
                    replays = kMenu + "PanelReplays/List/";
  std::vector<Screen> screens;
  std::vector<json> c{waitScene("WhatsNew")};
  c += measure({"what's new", news + "ButtonNext"}, screens);
  const std::size_t pages = hp::scenes::loadNews(HP_SOURCE_DIR "/data").pages.size();
  for (std::size_t page = 1; page < pages; ++page) c.push_back(click(news + "ButtonNext"));
  c += measure({"what's new, last page", news + "ButtonNext"}, screens);
  c += {click(news + "ButtonNext"), waitScene("Menu"), advance(1)};
  c += measure({"welcome gift", kMenu + "PanelGift50Coins/ButtonThanks"}, screens);
  c += {click(kMenu + "PanelGift50Coins/ButtonThanks")};
  c += pastTheLoadingStrip();
  c += measure({"menu", kMenu + "Main/Buttons/ButtonPlay"}, screens);
  // Each panel of the menu, opened by its button and closed by the corner's X.
  const Screen panels[] = {{"settings", kMenu + "PanelSettings/ToggleGifts"},
                           {"controls", kMenu + "PanelControl/SliderSensitivity"},
                           {"item shop", kMenu + "PanelShop/Teleportation/ButtonBuy"}};
  const char* openers[] = {"ButtonSettings", "ButtonControls", "ButtonShop"};
  for (int i = 0; i < 3; ++i) {
    c += {click(kMenu + "Main/Buttons/" + openers[i]), advance(1)};
    c += measure(panels[i], screens);
    if (i == 0) {
      c += {click(kMenu + "PanelSettings/ButtonOptions"), advance(1)};
      c += measure({"display & sound", {options + "ToggleFullscreen", options + "SliderEffectsVolume"}}, screens);
      c += {click(options + "ButtonKeys"), advance(1)};
      c += measure({"keys", {options + "PanelKeys/ButtonBack"}}, screens);
      c += {click(options + "PanelKeys/ButtonBack"), click(options + "ButtonBack")};
    }
    if (i == 1) c.push_back(toggle(kMenu + "PanelControl/ToggleSlider", true));  // the game then shows its slider
    if (i == 2) c.push_back(click(kMenu + "PanelShop/Teleportation/ButtonBuy"));  // for the teleport map
    c += {click(kMenu + "ButtonExit"), advance(1)};
  }
  c += {click(kMenu + "Main/Coins/ButtonAddCoins"), advance(1)};
  c += measure({"coin shop", "Shop/PanelCoinShop/Card/ButtonClose"}, screens);
  c += {click("Shop/PanelCoinShop/Card/ButtonClose"), click(kMenu + "Main/BottomRow/ButtonAchievements")};
  c += measure({"achievements", kServices + "PanelAchievements/Card/ButtonClose"}, screens);
  c += {click(kServices + "PanelAchievements/Card/ButtonClose"), click(kMenu + "Main/BottomRow/ButtonLeaderboard")};
  c += measure({"leaderboards", kServices + "PanelLeaderboards/Card/ButtonClose"}, screens);
  c += {click(kServices + "PanelLeaderboards/Card/ButtonClose"), click(kMenu + "ButtonExit"), advance(1)};
  c += measure({"quit question", kMenu + "ExitConfirmation/ButtonNo"}, screens);
  c += {click(kMenu + "ExitConfirmation/ButtonNo"), click(kMenu + "Main/BottomRow/ButtonReplays"), advance(1)};
  c += measure({"replays", {replays + "Row0", replays + "Row4"}}, screens);
  c += {{{"cmd", "wheel"}, {"path", replays + "Row2"}, {"notches", -1}}};
  c += measure({"replays, scrolled to the last", {replays + "Row1", replays + "Row5"}}, screens);
  c += {key("Escape"), advance(1), click(kMenu + "ButtonExit"), advance(1)};
  c += {click(kMenu + "ExitConfirmation/ButtonNo"), click(kMenu + "Main/Buttons/ButtonPlay"), advance(1)};
  c += measure({"before the start", beforeStart + "ButtonStart"}, screens);
  c += {click(beforeStart + "ButtonHowToPlay"), advance(1)};
  c += measure({"how to play", kMenu + "PanelTutorial/ButtonGotIt"}, screens);
  c += {click(kMenu + "PanelTutorial/ButtonGotIt"), click(beforeStart + "ButtonEasy"),
        click(beforeStart + "ButtonSpeed2"), click(beforeStart + "ButtonStart"), waitScene("Game"), advance(1.5)};
  c += measure({"game", items + "ButtonShop"}, screens);
  c += {click(kHud + "InterfaceMenu/ButtonPause")};
  c += measure({"pause menu", kHud + "PauseMenu/Card/ButtonContinue"}, screens);
  c += {click(kHud + "PauseMenu/Card/ButtonContinue"), click(items + "ButtonShop")};
  c += measure({"shop window", kHud + "ShopWindow/Card/ButtonClose"}, screens);
  c += {click(kHud + "ShopWindow/Card/ButtonClose"), click(items + "ButtonTeleportation")};
  c += measure({"teleport map", kHud + "TeleportationMap/Card/Map/Point0"}, screens);
  c += {click(kHud + "TeleportationMap/Card/Map/Point0"), bot(2), waitScene("Finish", kWholeGame), advance(4)};
  c += measure({"results", std::vector<std::string>{"Canvas_Finish/PanelMenu/ButtonMenu", "Canvas_Finish/PanelMenu/ButtonWatchReplay"}}, screens);
  c += {click("Canvas_Finish/PanelMenu/ButtonAchievements")};
  c += measure({"achievements over the results", kServices + "PanelAchievements/Card/ButtonClose"}, screens);

  Player player;
  shelveSixGames(player.dataDir());
  Launch run = player.launch(c);
  for (const Screen& s : screens)
    for (Size size : kSizes) expectFits(s, size, run.answer(s.name + " " + sizeText(size)));
}

// Rects are in window pixels, a widget under another screen's card or shade is not usable, `get`
// answers any object's rect, and a window too small for any screen is refused.
TEST(FlowLayout, TheChannelReportsRectsInWindowPixelsAndLeavesCoveredWidgetsOut) {
  Player player;
  auto c = throughTheNewsAndTheGift();
  c += {screenSize({1920, 1080}),
        get(kMenu + "ButtonExit", "exit"),
        {{"cmd", "widgets"}, {"id", "menu"}},
        click(kMenu + "ButtonExit"),
        advance(1),
        {{"cmd", "widgets"}, {"id", "question"}},
        {{"cmd", "screen_size"}, {"width", 10}, {"height", 600}, {"id", "tiny"}}};
  Launch run = player.launch(c, true);
  EXPECT_EQ(run.answer("exit")["rect"], json::array({30, 30, 110, 110}));
  auto paths = [](const json& answer) {
    std::set<std::string> out;
    for (const Box& b : boxes(answer)) out.insert(b.path);
    return out;
  };
  auto menu = paths(run.answer("menu")), question = paths(run.answer("question"));
  EXPECT_TRUE(menu.count(kMenu + "Main/Buttons/ButtonPlay")) << run.answer("menu").dump();
  EXPECT_FALSE(question.count(kMenu + "Main/Buttons/ButtonPlay")) << run.answer("question").dump();
  EXPECT_TRUE(question.count(kMenu + "ExitConfirmation/ButtonYes"));
  EXPECT_EQ(run.answer("tiny").value("ok", true), false);
}

}  // namespace
