#pragma once
// The player's side of the flow tests: one data directory and one date server shared by the
// launches of a test, each launch the real binary driven only through its automation channel.
// Commands go in as a list and come back answered; a command with an "id" can be found by it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace hp::test::flow {

using nlohmann::json;

struct Launch {
  ProcessResult process;
  std::vector<json> answers;
  // The answer of the command with this "id"; an empty object (and a test failure) when there is none.
  json answer(const std::string& id) const;
};

class Player {
 public:
  // A fresh data directory and a date server answering one fixed day, so no launch asks the network.
  Player();

  // One run of `hallpass --headless --control` on the player's data (and `moreFlags`), fed
  // `commands`. The run must end cleanly with an answer for every command, each ok unless
  // `refusalsExpected`; a failure names the command and its answer.
  Launch launch(const std::vector<json>& commands, bool refusalsExpected = false,
                const std::vector<std::string>& moreFlags = {});
  const std::filesystem::path& dataDir() const { return dir_.path(); }

 private:
  TempDir dir_;
  LoopbackServer dates_;
};

// What a finished game leaves in the store for the results screen.
inline constexpr const char* kResultKeys[] = {"Game Result - Is Win", "Game Result - Time", "Game Result - Book Count"};

// Frames enough for any game the bot plays to its end: ten minutes.
constexpr long kWholeGame = 60 * 60 * 10;

// Whole seconds as the results screen shows them: "01:05".
std::string clockText(int seconds);

// Commands, named as the channel names them.
json waitScene(const std::string& name, long maxFrames = 600);
json advance(double seconds);
json click(const std::string& path);
json toggle(const std::string& path, bool on);
json slide(const std::string& path, double value);
json get(const std::string& path, const std::string& id);
json prefs(const std::string& id);
json bot(std::uint64_t seed);
json botOff();
json expectScene(const std::string& name);
json expectPath(const std::string& path, json fields);  // fields as expect takes them: {"text": "..."}
json expectPref(const std::string& key, int value);
json expectPref(const std::string& key, json typedValue);  // {"int": 1}, {"float": 30}, {"string": "x"}
json expectNoPref(const std::string& key);
json expectLog(const std::string& text);
// A key as a player presses it: "tap", "press" (held from then on) or "release".
json key(const std::string& name, const std::string& action = "tap");
// The keys' focus is on `widget`, a full path; the root before its first "/" is the object asked.
json expectFocus(const std::string& widget);

// The first launch's news, page by page with the player's "next", then the welcome gift's notice
// on the menu, thanked away: the player stands on the bare menu.
std::vector<json> throughTheNewsAndTheGift();
// A later launch reaches the menu by itself.
std::vector<json> toTheMenu();
// On the first launch's menu, until the loading strip at the bottom has gone: while it shows it puts
// the game back to normal speed every frame, so a game started under it would lose speed mode 2.
std::vector<json> pastTheLoadingStrip();
// From the bare menu: the start button, these choices on the settings-before-start panel (its
// buttons' names: "ButtonEasy", "ButtonSpeed2"), its start button, and the game's first frame.
std::vector<json> startAGame(const std::vector<std::string>& choices);

// Appends commands: `commands += {click(a), click(b)};`
std::vector<json>& operator+=(std::vector<json>& commands, const std::vector<json>& more);

}  // namespace hp::test::flow
