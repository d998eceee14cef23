#pragma once
// One launch of the game with its game-services controller: "Entry" holds the scene manager and the
// controller built from data/gameservices.toml, "Menu" is empty. The settings and the service's file
// live in a directory the test gives, so a second world on the same directory is a restart. The
// network date comes from a loopback server that serves the date a launch asks for, or none.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/services/GameServices_Controller.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/game_services.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_server.h"

namespace hp::test {

// A calendar date as a web server's "date" header, at noon UTC: the same local date in every time
// zone from UTC-11 to UTC+11.
inline std::string httpDate(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  weekday wd{sys_days{year{y} / month{m} / day{d}}};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02u %s %04d 12:00:00 GMT", kDays[wd.c_encoding()], d, kMonths[m - 1], y);
  return text;
}

// Serves one date (or none) to the scene manager's date check.
struct DateServer {
  LoopbackServer server;
  DateServer() { serve(""); }
  // An empty date answers without a "date" header: the date check fails.
  void serve(const std::string& date) {
    server.setResponse(200, date.empty() ? LoopbackServer::Headers{} : LoopbackServer::Headers{{"Date", date}});
    MultiSceneManager::DateSource s;
    s.url = server.url();
    s.timeouts = {500, 5000};
    s.failureMemorySeconds = 0;
    MultiSceneManager::ConfigureDateSource(s);  // a new run: the date is asked for again
  }
};

// The controller's lines about sign-in, requests and answers from `mark` on, without their level.
inline std::vector<std::string> controllerLines(std::uint64_t mark) {
  std::vector<std::string> out;
  for (auto& l : Log::get().since(mark)) {
    const std::string& t = l.text;
    if (t.rfind("Submit", 0) == 0 || t.rfind("Login success: ", 0) == 0 || t.find(" failed to submit: ") != std::string::npos)
      out.push_back(t);
  }
  return out;
}

struct ServicesWorld {
  struct Setup {
    gameservices::Availability availability = gameservices::Availability::Online;
    gameservices::Catalog catalog = scenes::loadServicesCatalog(HP_SOURCE_DIR "/data");
    std::string url;  // the online service's; empty: the local one
    net::HttpTimeouts timeouts{500, 2000};
  };

  std::unique_ptr<Engine> e;
  std::uint64_t mark = Log::get().mark();  // the first log line of this launch

  // Launches on `dir` (an in-memory store and service when it is empty) and runs a few frames, by
  // which the sign-in and what it sent have been answered.
  explicit ServicesWorld(const std::filesystem::path& dir) : ServicesWorld(dir, Setup{}) {}
  ServicesWorld(const std::filesystem::path& dir, Setup setup) {
    std::unique_ptr<Prefs> prefs = Prefs::inMemory();
    if (!dir.empty()) {
      auto r = Prefs::open(dir / "settings.db");
      EXPECT_TRUE(r.prefs) << r.error;
      prefs = std::move(r.prefs);
    }
    e = std::make_unique<Engine>(EnginePaths{HP_SOURCE_DIR "/data", dir}, std::move(prefs));
    e->system<ui::UiSystem>().setScreenSize(1920, 1080);
    e->scenes().add("Entry", [setup](Engine& en) {
      en.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
      scenes::buildGameServices(en, setup.catalog, setup.availability, setup.url, setup.timeouts);
    });
    e->scenes().add("Menu", [](Engine&) {});
    e->loadFirstScene("Entry");
    settle();
  }
  ~ServicesWorld() { e->shutdown(); }

  // Frames enough for every answer asked for so far to arrive.
  void settle() { run(*e, 5); }

  GameServices_Controller& controller() { return *GameServices_Controller::This(); }
  gameservices::GameService& service() { return controller().service(); }
  Prefs& prefs() { return e->prefs(); }

  // This launch's log lines that start with `prefix`, in order, as "level text".
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : Log::get().since(mark))
      if (l.text.rfind(prefix, 0) == 0) out.push_back(std::string(logLevelName(l.level)) + " " + l.text);
    return out;
  }
  // This launch's lines of the controller's requests and answers.
  std::vector<std::string> requests() const { return controllerLines(mark); }
};

}  // namespace hp::test
