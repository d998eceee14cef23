/*
 * Turns gameservices.toml into a checked catalog, and builds the controller object with one hidden
 * screen for achievements and one for leaderboards. Both halves follow the controller's enum
 * order, so entry i of a catalog list, row i of its screen and enum value i stand for the same
 * thing. The rows are created once from the catalog's texts, and pointers to the parts that change
 * later are left in GameServices_Screens. The catalog has to be loaded first, because its length
 * decides how many rows are built.
 */
#include "scenes/game_services.h"

#include <set>

#include "game/services/GameServices_Screens.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;
using Controller = GameServices_Controller;

// ---- the catalog ----

namespace {

// The tables of one list (achievements or leaderboards) must be exactly the game's names.
void requireExactly(const DataReader& r, const std::string& list, const std::vector<std::string>& names) {
  // Only names the game does not know are caught here. A name that is absent from the table comes
  // to light afterwards, when readItem asks for its id.
  const toml::table* tables = r.table()[list].as_table();
  if (!tables) throw DataError(r.file().string() + ":1:1: missing table '" + list + "'");
  for (auto& [key, node] : *tables)
    if (std::find(names.begin(), names.end(), key.str()) == names.end())
      r.fail(list + "." + std::string(key.str()), "is not one of this game's " + list);
}

// Reads the fields that both kinds of entry share. The caller owns ids and passes the same set for
// a whole list, which is how a repeat is noticed.
template <class Item>
Item readItem(const DataReader& r, const std::string& path, std::set<std::string>& ids) {
  Item item;
  item.id = r.text(path + ".id");
  item.name = r.text(path + ".name");
  item.description = r.text(path + ".description");
  // insert gives false in second when the id is already in the set, so one call both records an id
  // and finds a duplicate. The empty test comes first, so an empty id is never recorded.
  if (item.id.empty() || !ids.insert(item.id).second) r.fail(path + ".id", "must be a unique, non-empty id");
  return item;
}

// One of two words, each standing for a value.
template <class T>
T requireChoice(const DataReader& r, const std::string& path, const char* a, T va, const char* b, T vb) {
  auto word = r.text(path);
  if (word == a) return va;
  if (word == b) return vb;
  r.fail(path, std::string("must be \"") + a + "\" or \"" + b + "\"");
}

// Index order here becomes the order of the catalog, and later of the rows on the screen.
std::vector<std::string> achievementNames() {
  std::vector<std::string> names;
  for (int i = 0; i < Controller::kAchievementCount; ++i) names.push_back(Controller::Name(Controller::ServiceAchievement(i)));
  return names;
}

std::vector<std::string> leaderboardNames() {
  std::vector<std::string> names;
  for (int i = 0; i < Controller::kLeaderboardCount; ++i) names.push_back(Controller::Name(Controller::ServiceLeaderboard(i)));
  return names;
}

}  // namespace

gameservices::Catalog loadServicesCatalog(const std::filesystem::path& dataRoot) {
  DataReader r(dataRoot / "gameservices.toml");
  gameservices::Catalog c;
  std::set<std::string> ids;
  auto achievements = achievementNames();
  requireExactly(r, "achievements", achievements);
  // Walks the controller's names, not the file's tables, so the order of the tables in the file
  // does not affect the indexes.
  for (const auto& name : achievements)
    c.achievements.push_back(readItem<gameservices::Achievement>(r, "achievements." + name, ids));
  // The set starts afresh, so a leaderboard may carry the same id as an achievement; ids are
  // unique only within their list.
  ids.clear();
  auto leaderboards = leaderboardNames();
  requireExactly(r, "leaderboards", leaderboards);
  for (const auto& name : leaderboards) {
    std::string path = "leaderboards." + name;
    auto board = readItem<gameservices::Leaderboard>(r, path, ids);
    using gameservices::Order, gameservices::ScoreFormat;
    board.order = requireChoice(r, path + ".order", "lower", Order::LowerIsBetter, "higher", Order::HigherIsBetter);
    board.format = requireChoice(r, path + ".format", "time", ScoreFormat::Time, "count", ScoreFormat::Count);
    c.leaderboards.push_back(std::move(board));
  }
  return c;
}

// ---- the screens ----

namespace {

// A hidden full-screen panel whose shade takes every press, with a card for its content, a title and
// a close button.
GameObject& screen(GameObject& root, GameServices_Screens& screens, const std::string& name, const std::string& title,
                   Vec2 cardSize) {
  // The shade is made before the card so that the card lies over it and its button can be pressed.
  // The card is returned because callers add their content to it; they reach the modal, the object
  // to show and hide, through card.parent().
  auto& modal = box(root, name, Box::fill());
  panel(modal, "Shade", Box::fill(), palette::shade);
  auto& card = panel(modal, "Card", Box::at({0.5f, 0.5f}, cardSize), palette::paper).gameObject();
  label(card, "Title", Box::at({0.5f, 0}, {900, 90}, {0, 20}), title, 60);
  auto& close = button(card, "ButtonClose", Box::at({1, 0}, {90, 90}, {-20, 20}), "X", palette::muted);
  close.focusPriority = -1;
  onClick(close, screens, "UA_Close");
  modal.setActive(false);
  return card;
}

void buildAchievements(GameObject& root, GameServices_Screens& screens, const gameservices::Catalog& catalog) {
  auto& card = screen(root, screens, "PanelAchievements", "ACHIEVEMENTS", {1800, 1010});
  screens.go_PanelAchievements = card.parent();
  screens.text_UnlockedCount = &label(card, "UnlockedCount", Box::at({0.5f, 0}, {700, 50}, {0, 110}), "", 32, palette::muted);
  constexpr int kPerColumn = 9;
  for (std::size_t i = 0; i < catalog.achievements.size(); ++i) {
    const auto& a = catalog.achievements[i];
    // Fills a column of nine from the top, then starts the next one 880 to the right. Entry 10 has
    // column 1 and row 1, so it lands at x 920, y 267. Two columns end at 1780 on the 1800 wide
    // card, so more than 18 achievements need a new layout.
    Vec2 at{40 + 880.0f * float(i / kPerColumn), 175 + 92.0f * float(i % kPerColumn)};
    auto& row = box(card, Controller::Name(Controller::ServiceAchievement(i)), Box{{0, 0}, {0, 0}, {0, 0}, {860, 88}, at});
    auto& badge = panel(row, "Badge", Box::at({0, 0.5f}, {64, 64}, {8, 0}), palette::muted);
    badge.raycastTarget = false;
    label(row, "Name", Box{{0, 0}, {0, 0.5f}, {0, 0.5f}, {500, 0}, {90, 0}}, a.name, 32).hAlign = ui::HAlign::Left;
    auto& state = label(row, "State", Box{{1, 0}, {1, 0.5f}, {1, 0.5f}, {270, 0}, {-10, 0}}, "LOCKED", 26);
    state.hAlign = ui::HAlign::Right;
    label(row, "Description", Box{{0, 0.5f}, {0, 1}, {0, 0.5f}, {760, 0}, {90, 0}}, a.description, 22, palette::muted)
        .hAlign = ui::HAlign::Left;
    // Appended in catalog order, so the index of a row is also the index of its achievement.
    screens.achievementRows.push_back({&state, &badge});
  }
}

void buildLeaderboards(GameObject& root, GameServices_Screens& screens, const gameservices::Catalog& catalog) {
  auto& card = screen(root, screens, "PanelLeaderboards", "LEADERBOARDS", {1500, 900});
  screens.go_PanelLeaderboards = card.parent();
  for (std::size_t i = 0; i < catalog.leaderboards.size(); ++i) {
    const auto& l = catalog.leaderboards[i];
    // Rows are 135 high and start 148 apart. The fifth runs from 732 to 867 on the 900 high card;
    // a sixth would run past its lower edge.
    auto& row = box(card, Controller::Name(Controller::ServiceLeaderboard(i)), Box::at({0.5f, 0}, {1400, 135}, {0, 140 + 148.0f * float(i)}));
    panel(row, "Band", Box::fill(), palette::chalk).raycastTarget = false;
    label(row, "Name", Box{{0, 0}, {0, 0.5f}, {0, 0.5f}, {700, 0}, {20, 0}}, l.name, 40).hAlign = ui::HAlign::Left;
    label(row, "Description", Box{{0, 0.5f}, {0, 1}, {0, 0.5f}, {760, 0}, {20, 0}}, l.description, 24, palette::muted)
        .hAlign = ui::HAlign::Left;
    auto& best = label(row, "Best", Box{{1, 0}, {1, 0.5f}, {1, 0.5f}, {560, 0}, {-20, 0}}, "", 40);
    best.hAlign = ui::HAlign::Right;
    auto& recent = label(row, "Recent", Box{{1, 0.5f}, {1, 1}, {1, 0.5f}, {600, 0}, {-20, 0}}, "", 24, palette::muted);
    recent.hAlign = ui::HAlign::Right;
    screens.leaderboardRows.push_back({&best, &recent});
  }
}

}  // namespace

GameServices_Controller& buildGameServices(Engine& e, const gameservices::Catalog& catalog,
                                           gameservices::Availability availability, const std::string& url,
                                           const net::HttpTimeouts& timeouts) {
  // One build scope: the controller opens its service (and a duplicate removes itself) once the
  // screens are all there.
  e.beginBuild();
  auto& root = canvas(e, "GameServices_Controller", kServicesSortOrder);
  auto& controller = root.addComponent<GameServices_Controller>();
  auto& screens = root.addComponent<GameServices_Screens>();
  screens.color_Unlocked = palette::accent;
  screens.color_Locked = palette::muted;
  buildAchievements(root, screens, catalog);
  buildLeaderboards(root, screens, catalog);
  // These fields must be filled before endBuild, since the controller opens its service there and
  // works from what they hold at that moment.
  controller.catalog = catalog;
  controller.availability = availability;
  controller.servicesUrl = url;
  controller.servicesTimeouts = timeouts;
  controller.screens = &screens;
  e.endBuild();
  return controller;
}

}  // namespace hp::scenes
