/*
 * Turns the launch settings and the data folder into scenes the engine can open. registerGame
 * reads the data up front and leaves one builder function under each scene name; a builder runs
 * later, when its scene is built, so it holds its settings by value and the larger tables through
 * shared pointers to const data. The builder of "Entry" puts up the wallet, the game services and
 * the ads, and tells the start scene where to go next. A broken data file therefore fails at
 * registration, not in the middle of play.
 */
#include "scenes/registry.h"

#include "game/shell/CameraScreenshots.h"
#include "game/shell/Entry.h"
#include "game/shell/Global_Updater.h"
#include "game/shell/MultiSceneManager.h"
#include "game/shell/PlayerOptions.h"
#include "game/shell/Story_Main.h"
#include "platform/ads/ad_networks.h"
#include "scenes/ads_screens.h"
#include "scenes/content.h"
#include "scenes/finish_scene.h"
#include "scenes/game_scene.h"
#include "scenes/game_replays.h"
#include "scenes/game_services.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_screens.h"
#include "scenes/toml_data.h"
#include "scenes/whats_new_scene.h"

namespace hp::scenes {
namespace {

// The date request blocks the main thread, so its timeouts are what keeps a launch without network
// to about five seconds: neither may be zero (which is no limit at all) or more. The online game
// service's requests keep to the same ones.
net::HttpTimeouts readTimeouts(DataReader& r) {
  constexpr std::int64_t kLongestWaitMs = 5000;
  net::HttpTimeouts t;
  t.totalMs = long(r.integer("date.total_timeout_ms", 100, kLongestWaitMs));
  // The total is read first because it caps this one: with a total of 3000 ms, a connect timeout
  // of 4000 is refused as out of range.
  t.connectMs = long(r.integer("date.connect_timeout_ms", 100, t.totalMs));
  return t;
}

// The override replaces only the address: timeouts and failure memory still come from net.toml, so
// that file must be valid either way. With an override, date.url is not read at all and may be
// missing.
void configureDate(const std::filesystem::path& dataRoot, const std::string& urlOverride) {
  DataReader r(dataRoot / "net.toml");
  MultiSceneManager::DateSource src;
  src.url = urlOverride.empty() ? r.text("date.url") : urlOverride;
  src.timeouts = readTimeouts(r);
  src.failureMemorySeconds = double(r.integer("date.failure_memory_s", 0, 86400));
  MultiSceneManager::ConfigureDateSource(src);
}

// A named function because it serves twice: as the prefab's builder and for the object made in
// "Entry".
void addMultiSceneManager(GameObject& root) { root.addComponent<MultiSceneManager>(); }

// The developer's screenshot key works in every scene.
void addDevTools(Engine& e, const GameSetup& setup) {
  if (setup.dev) e.createObject("CameraScreenshots").addComponent<CameraScreenshots>();
}

void buildEntry(Engine& e, const GameSetup& setup, const gameservices::Catalog& services, const net::HttpTimeouts& timeouts) {
  addMultiSceneManager(e.createObject("MultiSceneManager"));
  e.createObject("Global_Updater").addComponent<Global_Updater>();
  buildWallet(e);
  buildGameServices(e, services, setup.services, setup.servicesUrl, timeouts);
  auto& story = e.createObject("Story");
  story.addComponent<Story_Main>();
  story.addComponent<Entry>().next = setup.afterEntry;
  addDevTools(e, setup);
}

}  // namespace

// The setup is copied into the builders, since the caller's object may be gone by the time a scene
// is built.
void registerGame(Engine& engine, const GameSetup& setup) {
  PlayerOptions::apply(engine, PlayerOptions::load(engine.prefs()));  // the window takes them when it opens
  configureDate(engine.paths().dataRoot, setup.dateUrl);
  registerContent(engine);
  engine.registerPrefab("Prefabs/MultiSceneManager", addMultiSceneManager);
  auto& s = engine.scenes();
  auto services = std::make_shared<const gameservices::Catalog>(loadServicesCatalog(engine.paths().dataRoot));
  auto adsData = std::make_shared<const AdsData>(loadAds(engine.paths().dataRoot));
  engine.system<ads::AdNetworks>().configure(adsSettings(*adsData, setup.ads, setup.seed));
  // Read apart from configureDate, to hand the same timeouts to the game services.
  DataReader net(engine.paths().dataRoot / "net.toml");
  s.add("Entry", [setup, services, adsData, timeouts = readTimeouts(net)](Engine& e) {
    buildEntry(e, setup, *services, timeouts);
    buildAds(e, *adsData);
  });
  s.add("WhatsNew", [setup, news = loadNews(engine.paths().dataRoot)](Engine& e) {
    buildWhatsNew(e, news);
    addDevTools(e, setup);
  });
  auto links = std::make_shared<const Links>(loadLinks(engine.paths().dataRoot));
  s.add("Menu", [setup, links](Engine& e) {
    buildMenu(e, *links, setup.replaysDir);
    addDevTools(e, setup);
  });
  auto game = std::make_shared<GameSceneData>(loadGameSceneData(engine.paths().dataRoot, setup.dev));
  // Set while the data is still writable; the builder below gets it as const.
  game->characters = setup.characters;
  s.add("Game", [setup, data = std::shared_ptr<const GameSceneData>(game)](Engine& e) {
    buildGameScene(e, *data);
    addDevTools(e, setup);
  });
  s.add("Finish", [setup, links](Engine& e) {
    buildFinish(e, links->resultsRateUs);
    addDevTools(e, setup);
  });
  if (setup.record) recordGames(engine, setup);
}

}  // namespace hp::scenes
