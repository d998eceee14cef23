/*
 * Turns a line of text into a JSON answer by looking up its "cmd" in a table of handlers. handle
 * parses the line, run calls the handler and merges its fields into the answer, and handle then
 * adds the request's id. A refused or failed command becomes an error answer, and the channel can
 * take the next line. The constructor fills the table and subscribes to scene loads; the frame
 * number noted there lets commands see that a new scene still has to run its first frame.
 */
#include "app/control/channel.h"

#include <algorithm>

namespace hp::app::control {

namespace {

// Commands are flat; a deeper request is refused before anything walks it recursively (printing does).
constexpr int kMaxDepth = 16;

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string withoutTag(std::string what) {
  if (what.starts_with("[json.exception.")) {
    if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
  }
  return what;
}

std::string names(const CommandTable& table) {
  std::string out;
  for (auto& [name, handler] : table) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

Json errorAnswer(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::replace(message.begin(), message.end(), '\r', ' ');
  return {{"ok", false}, {"error", message}};
}

std::string toLine(const Json& answer) { return answer.dump(-1, ' ', false, Json::error_handler_t::replace); }

Channel::Channel(Engine& engine, float frameDelta, std::function<bool()> stop)
    : ctx_{engine, frameDelta, std::move(stop), engine.time().frameCount, {}} {  // the first scene has not started yet
  addInspectCommands(commands_);
  addDriveCommands(commands_);
  addBotCommand(commands_);
  addExpectCommand(commands_);
  sceneLoaded_ = engine.scenes().sceneLoaded.subscribe(
      [this](const SceneInfo&) { ctx_.loadedAtFrame = ctx_.engine.time().frameCount; });
}

// The callback captures this, so it must be removed before the channel is gone; the engine
// therefore has to outlive the channel.
Channel::~Channel() { ctx_.engine.scenes().sceneLoaded.unsubscribe(sceneLoaded_); }

Json Channel::handle(std::string_view line) {
  Json request;
  try {
    request = Json::parse(line, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxDepth) throw CommandError("nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return true;
    });
  } catch (const std::exception& e) {
    return errorAnswer("bad JSON: " + withoutTag(e.what()));
  }
  Json answer = run(request);
  // Refusals from run carry the id too, but a line that did not parse has returned above, with no
  // id to echo.
  if (request.is_object() && request.contains("id")) {
    Json withId{{"ok", answer["ok"]}, {"id", request["id"]}};
    withId.update(answer);
    answer = std::move(withId);
  }
  return answer;
}

Json Channel::run(const Json& request) {
  if (!request.is_object()) return errorAnswer("a command is a JSON object such as {\"cmd\":\"scene\"}");
  try {
    Request r(request);
    std::string cmd = r.string("cmd");
    auto it = commands_.find(cmd);
    if (it == commands_.end()) return errorAnswer("unknown command '" + cmd + "' (commands: " + names(commands_) + ")");
    Json answer{{"ok", true}};
    answer.update(it->second(ctx_, r));
    // Asked after the handler has run, so the very command that ended the game reports it.
    if (ctx_.finished()) answer["quit"] = true;
    return answer;
  } catch (const CommandError& e) {
    return errorAnswer(e.what());
  } catch (const std::exception& e) {  // thrown by the game itself: reported, the channel goes on
    return errorAnswer(std::string("the command failed: ") + withoutTag(e.what()));
  }
}

}  // namespace hp::app::control
