// Commands that read the game and change nothing: scene, tree, get, widgets, prefs, log, mark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "app/control/commands.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace hp::app::control {

namespace {

GameObject& objectAt(Engine& engine, const std::string& path) {
  GameObject* g = engine.find(path);
  // An object that is found but already destroyed counts as absent.
  if (!g || g->destroyed()) throw CommandError("no object at '" + path + "'");
  return *g;
}

// The text that inspect reports: the object's own, else the first one below it.
const ui::Text* shownText(Engine& engine, const std::string& path) {
  GameObject* g = engine.find(path);
  if (!g) return nullptr;
  const ui::Text* text = g->getComponent<ui::Text>();
  return text ? text : g->getComponentInChildren<ui::Text>(true);
}

std::string hexColor(const ui::Color& c) {
  // Clamped before scaling, so each channel stays within two hex digits: 0.5 becomes 127.5, rounds
  // to 128 and prints as 80, while 1.5 gives ff.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // Exactly "#", eight digits and the closing zero.
  char out[10];
  std::snprintf(out, sizeof out, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return out;
}

// Calls itself for each child, so the answer nests as the objects do. "ops" and "children" are
// left out when empty; a reader must take their absence as none.
Json describe(const GameObject& g) {
  Json node{{"name", g.name()}, {"active", g.activeSelf()}, {"activeInHierarchy", g.activeInHierarchy()}};
  Json components = Json::array(), operations = Json::object();
  for (auto& c : g.components()) {
    if (c->destroyed()) continue;
    components.push_back(c->typeName());
    if (auto names = c->operationNames(); !names.empty()) operations[c->typeName()] = names;
  }
  node["components"] = components;
  if (!operations.empty()) node["ops"] = operations;
  Json children = Json::array();
  // A destroyed child is dropped with everything below it.
  for (Transform* t : g.transform().children())
    if (!t->gameObject().destroyed()) children.push_back(describe(t->gameObject()));
  if (!children.empty()) node["children"] = children;
  return node;
}

Json scene(Context& ctx, const Request&) {
  const SceneInfo& s = ctx.engine.scenes().activeScene();
  return {{"name", s.name}, {"buildIndex", s.buildIndex}};
}

Json tree(Context& ctx, const Request& r) {
  Json objects = Json::array();
  // One object or all the roots, the answer is a list under "objects" either way.
  if (r.has("path")) {
    objects.push_back(describe(objectAt(ctx.engine, r.string("path"))));
  } else {
    for (GameObject* g : ctx.engine.roots()) objects.push_back(describe(*g));
  }
  return {{"objects", objects}};
}

// Left out of the names: the order is x, y, width, height.
Json rectJson(const ui::Rect& r) { return Json::array({r.min.x, r.min.y, r.size.x, r.size.y}); }

Json get(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  ui::WidgetState s = ui::inspect(ctx.engine, path);
  if (!s.found) throw CommandError("no object at '" + path + "'");
  Json out = widgetFields(ctx.engine, s);
  // "rect" appears only when the UI system has one for the object. The `found` test above has to
  // come first, because the result of `find` is dereferenced here without a look.
  if (auto rect = ctx.engine.system<ui::UiSystem>().rectOf(*ctx.engine.find(path))) out["rect"] = rectJson(*rect);
  return out;
}

// What a check of the layout needs: the window and every widget the player can use in it.
Json widgets(Context& ctx, const Request&) {
  Vec2 window = ctx.engine.system<ui::UiSystem>().screenSize();
  Json list = Json::array();
  for (const ui::WidgetPlace& w : ui::usableWidgets(ctx.engine)) list.push_back({{"path", w.path}, {"rect", rectJson(w.rect)}});
  return {{"window", Json::array({int(window.x), int(window.y)})}, {"widgets", list}};
}

Json prefs(Context& ctx, const Request&) {
  Json all = Json::object();
  // Json here is the ordered kind, so the keys come out in the order the store gives them.
  for (auto& [key, value] : ctx.engine.prefs().values()) all[key] = prefEntry(value);
  return {{"prefs", all}};
}

Json logLines(Context&, const Request& r) {
  Log& log = Log::get();
  long since = r.integer("since", 0, 0, std::numeric_limits<long>::max());
  Json lines = Json::array();
  for (auto& e : log.since(std::uint64_t(since)))
    lines.push_back({{"seq", e.seq}, {"level", logLevelName(e.level)}, {"text", e.text}});
  // The mark goes with the lines so that a later "log" or "expect" can pass it as "since" and
  // leave out what was already read.
  return {{"lines", lines}, {"mark", log.mark()}};
}

Json mark(Context&, const Request&) { return {{"mark", Log::get().mark()}}; }

}  // namespace

// Both `get` and `expectWidget` build on this, so a value read with one can be given to the other
// under the same name. What the widget does not have is left out, except "focused", which is
// written as null.
Json widgetFields(Engine& engine, const ui::WidgetState& s) {
  Json out{{"path", s.path}, {"active", s.active}};
  if (s.text) out["text"] = *s.text;
  // The colour may belong to a text below the object: for a button without a text of its own, it
  // is that of its label.
  if (const ui::Text* text = shownText(engine, s.path)) out["color"] = hexColor(text->color);
  if (s.interactable) out["interactable"] = *s.interactable;
  if (s.isOn) out["isOn"] = *s.isOn;
  if (s.value) out["value"] = *s.value;
  if (s.fill) out["fill"] = *s.fill;
  // Null stands for a widget with no focus state, which differs from false, one that has it and is
  // not focused.
  out["focused"] = s.focused ? Json(*s.focused) : Json();
  return out;
}

Json prefEntry(const Prefs::Value& value) {
  // Indexed by the variant's alternative, so the order must follow that of `Prefs::Value`;
  // expectPref depends on these words too.
  static constexpr const char* kTypes[] = {"int", "float", "string"};
  Json out{{"type", kTypes[value.index()]}};
  // Visiting keeps the stored type, so an int stays a whole number in the answer and a string
  // stays text.
  std::visit([&](auto& v) { out["value"] = v; }, value);
  return out;
}

void addInspectCommands(CommandTable& t) {
  t["scene"] = scene;
  t["tree"] = tree;
  t["get"] = get;
  t["widgets"] = widgets;
  t["prefs"] = prefs;
  t["log"] = logLines;
  t["mark"] = mark;
}

}  // namespace hp::app::control
