/*
 * Builds the commands of the flow tests as JSON objects and plays a list of them through one run
 * of the game. The builders only describe steps; nothing happens until `Player::launch` writes the
 * list to the process's input, one command a line, and reads one answer a line back. Answers
 * belong to commands by position, and `Launch::answer` finds one by its id. Launches of one
 * `Player` share its data directory, so a second launch meets what the first one stored.
 */
#include "tests/e2e/flow_session.h"

#include <cstdio>
#include <sstream>

#include "scenes/whats_new_scene.h"

namespace hp::test::flow {

namespace {

const std::string kDataRoot = HP_SOURCE_DIR "/data";
// A Monday at noon UTC: the same local day in every time zone the tests run in.
const char* kDate = "Mon, 10 Mar 2025 12:00:00 GMT";
// The run's seed: the same commands give the same game.
const char* kSeed = "5";

// The last lines of the game's log, for a failure message.
std::string tail(const std::string& err) {
  constexpr std::size_t kKeep = 3000;
  return err.size() <= kKeep ? err : "..." + err.substr(err.size() - kKeep);
}

}  // namespace

// Minutes are not carried into hours: 65 gives "01:05" and 3600 gives "60:00".
std::string clockText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

// The first match wins, so an id used twice in a launch hides the later answer. `contains` is
// false for a line that was no JSON object, which keeps the lookup after it valid. The failure
// does not stop the test: the caller goes on with the empty object.
json Launch::answer(const std::string& id) const {
  for (auto& a : answers)
    if (a.contains("id") && a["id"] == id) return a;
  ADD_FAILURE() << "no answer with id '" << id << "'";
  return json::object();
}

Player::Player() { dates_.setResponse(200, {{"Date", kDate}}); }

Launch Player::launch(const std::vector<json>& commands, bool refusalsExpected,
                      const std::vector<std::string>& moreFlags) {
  ProcessOptions opt;
  // `dump()` without an indent stays on one line and escapes line breaks inside strings, so one
  // command is exactly one line.
  for (auto& c : commands) opt.input += c.dump() + "\n";
  Launch l;
  // No ads: they have tests of their own, and a full-screen one would stand between the player and
  // the screen under test.
  std::vector<std::string> flags{"--headless", "--control",   "--data-dir", dir_.path().string(),
                                 "--data-root", kDataRoot,    "--date-url", dates_.url(),
                                 "--seed",      kSeed,        "--ads",      "never"};
  flags.insert(flags.end(), moreFlags.begin(), moreFlags.end());
  l.process = runGame(flags, opt);
  std::istringstream out(l.process.out);
  // With exceptions off, a line that is not JSON becomes a discarded value and keeps its place, so
  // later answers still line up with their commands.
  for (std::string line; std::getline(out, line);) l.answers.push_back(json::parse(line, nullptr, false));
  EXPECT_EQ(l.process.exitCode, 0) << tail(l.process.err);
  EXPECT_EQ(l.answers.size(), commands.size()) << "the run ended early:\n" << tail(l.process.err);
  // The count check above does not end the function, so the loop stops at the shorter list.
  for (std::size_t i = 0; !refusalsExpected && i < std::min(l.answers.size(), commands.size()); ++i) {
    // `value` throws on anything but an object, hence the type check first; an answer without "ok"
    // counts as refused.
    if (l.answers[i].is_object() && l.answers[i].value("ok", false)) continue;
    ADD_FAILURE() << "command " << i + 1 << " " << commands[i].dump() << " -> " << l.answers[i].dump();
    break;  // what follows a failed step says nothing new
  }
  return l;
}

json waitScene(const std::string& name, long maxFrames) {
  return {{"cmd", "wait_scene"}, {"name", name}, {"max_frames", maxFrames}};
}
json advance(double seconds) { return {{"cmd", "advance"}, {"seconds", seconds}}; }
json click(const std::string& path) { return {{"cmd", "click"}, {"path", path}}; }
json toggle(const std::string& path, bool on) { return {{"cmd", "toggle"}, {"path", path}, {"on", on}}; }
json slide(const std::string& path, double value) { return {{"cmd", "slide"}, {"path", path}, {"value", value}}; }
json get(const std::string& path, const std::string& id) { return {{"cmd", "get"}, {"path", path}, {"id", id}}; }
json prefs(const std::string& id) { return {{"cmd", "prefs"}, {"id", id}}; }
json bot(std::uint64_t seed) { return {{"cmd", "bot"}, {"on", true}, {"seed", seed}}; }
json botOff() { return {{"cmd", "bot"}, {"on", false}}; }
json expectScene(const std::string& name) { return {{"cmd", "expect"}, {"scene", name}}; }
// The fields land beside "cmd" and "path" in one flat object: {"active": false} adds "active" as a
// third key.
json expectPath(const std::string& path, json fields) {
  json c{{"cmd", "expect"}, {"path", path}};
  c.update(fields);
  return c;
}
json expectPref(const std::string& key, int value) { return expectPref(key, json{{"int", value}}); }
json expectPref(const std::string& key, json typedValue) {
  json c{{"cmd", "expect"}, {"pref", key}};
  c.update(typedValue);
  return c;
}
json expectNoPref(const std::string& key) { return {{"cmd", "expect"}, {"pref", key}, {"exists", false}}; }
json expectLog(const std::string& text) { return {{"cmd", "expect"}, {"log", text}}; }
json key(const std::string& name, const std::string& action) { return {{"cmd", "key"}, {"key", name}, {"action", action}}; }
// For "Canvas_Menu/PanelSettings/ButtonOptions" the path asked is "Canvas_Menu", while "focused"
// keeps the full text.
json expectFocus(const std::string& widget) {
  return expectPath(widget.substr(0, widget.find('/')), {{"focused", widget}});
}

std::vector<json> throughTheNewsAndTheGift() {
  // Counted from the same data root the launch is given, so the clicks match the pages shown:
  // three pages take three clicks, the last one leaving the news.
  std::size_t pages = scenes::loadNews(kDataRoot).pages.size();
  std::vector<json> c{waitScene("WhatsNew")};
  for (std::size_t i = 0; i < pages; ++i) c.push_back(click("Canvas_WhatsNew/Card/ButtonNext"));
  c += {waitScene("Menu"), advance(1), click("Canvas_Menu/PanelGift50Coins/ButtonThanks")};
  return c;
}

std::vector<json> toTheMenu() { return {waitScene("Menu")}; }

std::vector<json> pastTheLoadingStrip() {
  // The expectation makes a strip that is still up fail here, not in a later step.
  return {advance(6), expectPath("AdsController/PanelLoadingApp", {{"active", false}})};
}

std::vector<json> startAGame(const std::vector<std::string>& choices) {
  const std::string panel = "Canvas_Menu/PanelSettingsBeforeStart/Card/";
  std::vector<json> c{click("Canvas_Menu/Main/Buttons/ButtonPlay")};
  // Clicked in the order given; an empty list starts the game with the panel as it stands.
  for (auto& choice : choices) c.push_back(click(panel + choice));
  c += {click(panel + "ButtonStart"), waitScene("Game")};
  return c;
}

// Both operands are library types, so callers outside this namespace need its using directive to
// find the operator.
std::vector<json>& operator+=(std::vector<json>& commands, const std::vector<json>& more) {
  commands.insert(commands.end(), more.begin(), more.end());
  return commands;
}

}  // namespace hp::test::flow
