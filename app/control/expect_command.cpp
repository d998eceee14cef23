// "expect": checks one thing about the game and fails with what it found instead. Scripts stop at
// the first failure; on the control channel it is just an answer. "wait_until" runs frames until
// such a check holds.
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "app/control/commands.h"
#include "engine/core/log.h"

namespace hp::app::control {

namespace {

// Keys of `widgetFields`, spelt the same, in the order they are compared; the first mismatch is
// the one reported. The message at the end of `expectWidget` repeats this list by hand, so a new
// field goes in both.
constexpr const char* kWidgetFields[] = {"text", "color", "active", "interactable", "isOn", "value", "fill", "focused"};
// The same words that `prefEntry` writes as "type"; `expectPref` compares them as text.
constexpr const char* kPrefTypes[] = {"int", "float", "string"};

// Numbers come from floats on one side and decimal text on the other: equal within a hair.
bool same(const Json& want, const Json& got) {
  // The allowance grows with the wanted number once that passes 1: wanting 1000 accepts a
  // difference of 0.1, wanting 0.5 only 0.0001. An integer and a float can be equal here.
  if (want.is_number() && got.is_number())
    return std::abs(want.get<double>() - got.get<double>()) <= 1e-4 * std::max(1.0, std::abs(want.get<double>()));
  // Null equals null, so wanting null holds for a field the widget does not have.
  return want == got;
}

// With the strict default, `dump` throws its own exception on broken UTF-8, which would take the
// place of the CommandError being built; `replace` avoids that.
std::string shown(const Json& v) { return v.is_null() ? "nothing" : v.dump(-1, ' ', false, Json::error_handler_t::replace); }

void expectScene(Context& ctx, const Request& r) {
  std::string want = r.string("scene");
  const std::string& got = ctx.engine.scenes().activeScene().name;
  if (got != want) throw CommandError("expected scene '" + want + "', got '" + got + "'");
}

void expectWidget(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  ui::WidgetState state = ui::inspect(ctx.engine, path);
  // Without "exists" the object has to be there.
  bool wantFound = r.has("exists") ? r.boolean("exists") : true;
  if (wantFound != state.found)
    throw CommandError(state.found ? "expected no object at '" + path + "', found one" : "no object at '" + path + "'");
  Json fields = widgetFields(ctx.engine, state);
  // "exists" is a comparison by itself. Without it at least one listed field must be given, so a
  // request with only a misspelt field fails instead of passing.
  bool compared = r.has("exists");
  for (const char* name : kWidgetFields) {
    if (!r.has(name)) continue;
    compared = true;
    Json got = fields.contains(name) ? fields[name] : Json();
    if (!same(r.field(name), got))
      throw CommandError("expected " + std::string(name) + " " + shown(r.field(name)) + " at '" + path + "', got " +
                         shown(got));
  }
  if (!compared)
    throw CommandError("expect on a path needs a field to compare: exists, text, color, active, interactable, isOn, value, fill or focused");
}

void expectPref(Context& ctx, const Request& r) {
  std::string key = r.string("pref");
  auto& values = ctx.engine.prefs().values();
  auto it = values.find(key);
  // A missing key is null and a present one an object, which is what the `is_object` tests below
  // rely on.
  Json got = it == values.end() ? Json() : prefEntry(it->second);
  std::string gotText = got.is_null() ? "no such key" : got["type"].get<std::string>() + " " + shown(got["value"]);
  // "exists" settles the check by itself: a type field beside it is not looked at.
  if (r.has("exists")) {
    if (r.boolean("exists") != got.is_object())
      throw CommandError("expected pref '" + key + "' " + (got.is_object() ? "to be missing" : "to exist") + ", got " + gotText);
    return;
  }
  for (const char* type : kPrefTypes) {
    if (!r.has(type)) continue;
    Json want{{"type", type}, {"value", r.field(type)}};
    // The null test goes first, before `got` is indexed. Type and value must both match: a stored
    // float 3.0 fails against "int": 3, though `same` would call the numbers equal.
    if (got.is_null() || got["type"] != want["type"] || !same(want["value"], got["value"]))
      throw CommandError("expected pref '" + key + "' " + type + " " + shown(want["value"]) + ", got " + gotText);
    return;
  }
  throw CommandError("expect on a pref needs int, float, string or exists");
}

void expectLog(Context&, const Request& r) {
  std::string text = r.string("log");
  // The lower bound of 0 keeps a negative mark from turning into a huge one in the cast below.
  long since = r.integer("since", 0, 0, std::numeric_limits<long>::max());
  if (!Log::get().contains(text, std::uint64_t(since)))
    throw CommandError("expected a log line containing '" + text + "' since mark " + std::to_string(since));
}

using Check = void (*)(Context&, const Request&);

Check chosenCheck(const Request& r) {
  static constexpr std::pair<const char*, Check> kChecks[] = {
      {"scene", expectScene}, {"path", expectWidget}, {"pref", expectPref}, {"log", expectLog}};
  Check chosen = nullptr;
  // The loop goes on after a hit, so that a second selector, such as "log" beside "scene", is
  // refused and not silently ignored.
  for (auto& [field, check] : kChecks) {
    if (!r.has(field)) continue;
    if (chosen) throw CommandError("expect checks one thing: give one of 'scene', 'path', 'pref' or 'log'");
    chosen = check;
  }
  if (!chosen) throw CommandError("expect needs one of 'scene', 'path', 'pref' or 'log'");
  return chosen;
}

Json expect(Context& ctx, const Request& r) {
  chosenCheck(r)(ctx, r);
  return Json::object();
}

// What comes from outside (a network answer) arrives in wall time, however fast the frames run: the
// frames go on, a millisecond apart, until the check holds or `max_seconds` of wall time have passed.
Json waitUntil(Context& ctx, const Request& r) {
  // Chosen outside the `try`, so a request with no selector, or with two, fails at once and is not
  // retried until the time is up.
  const Check check = chosenCheck(r);
  const double limit = r.number("max_seconds", 10);
  if (!(limit > 0 && limit <= 120)) throw CommandError("'max_seconds' must be above 0 and at most 120");
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  long ran = 0;
  for (;;) {
    // The check comes before the first frame: one that already holds answers with 0 frames.
    try {
      check(ctx, r);
      return {{"frames", ran}};
    } catch (const CommandError&) {
      // Looked at after a failed check, so the error passed on is the latest one and tells what
      // was found last.
      if (ctx.finished() || std::chrono::steady_clock::now() >= end) throw;
    }
    ran += ctx.runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void addExpectCommand(CommandTable& t) {
  t["expect"] = expect;
  t["wait_until"] = waitUntil;
}

}  // namespace hp::app::control
