// Commands that move the game on: frames, the UI, keys, operations by name, screenshots, focus, the
// headless screen size, quitting.
// Input goes through the real frame: an action queues its events and runs the frame that takes them,
// so the next command already sees the effect.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/control/commands.h"
#include "engine/ui/ui_system.h"
#include "engine/replay/player.h"
#include "engine/replay/recorder.h"

namespace hp::app::control {

namespace {

constexpr long kMaxFrames = 1'000'000;       // one command's frames: about 4.6 hours of game at 60 a second
constexpr long kDefaultWaitFrames = 600;     // wait_scene's patience: ten seconds of game

Json framesAnswer(Context& ctx, long ran) { return {{"frames", ran}, {"frame", ctx.engine.time().frameCount}}; }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

Json step(Context& ctx, const Request& r) {
  return framesAnswer(ctx, ctx.runFrames(r.integer("frames", 1, 1, kMaxFrames)));
}

Json advance(Context& ctx, const Request& r) {
  double seconds = r.number("seconds");
  double frames = std::ceil(seconds / ctx.frameDelta - 1e-4);  // 1 s is 60 frames despite the float delta
  if (!(seconds > 0) || frames > kMaxFrames)
    throw CommandError("'seconds' must be above 0 and at most " + std::to_string(long(kMaxFrames * ctx.frameDelta)));
  return framesAnswer(ctx, ctx.runFrames(std::max(1L, long(frames))));
}

Json waitScene(Context& ctx, const Request& r) {
  std::string name = r.string("name");
  long limit = r.integer("max_frames", kDefaultWaitFrames, 1, kMaxFrames);
  auto& scenes = ctx.engine.scenes();
  if (!scenes.has(name)) {
    std::vector<std::string> known;
    for (auto& s : scenes.scenes()) known.push_back(s.name);
    throw CommandError("no scene named '" + name + "' (scenes: " + joined(known) + ")");
  }
  long ran = 0;
  while (scenes.activeScene().name != name && ran < limit && !ctx.finished()) ran += ctx.runFrames(1);
  if (scenes.activeScene().name != name)
    throw CommandError("scene '" + name + "' not active after " + std::to_string(ran) + " frames (active: '" +
                       scenes.activeScene().name + "')");
  return framesAnswer(ctx, ran + ctx.settle());
}

// A UI action is checked against the settled screen and takes effect in the frame run here.
Json uiAction(Context& ctx, const std::function<ui::UiResult()>& act) {
  long ran = ctx.settle();
  if (auto result = act(); !result) throw CommandError(result.reason);
  return framesAnswer(ctx, ran + ctx.runFrames(1));
}

Json click(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  return uiAction(ctx, [&] { return ui::click(ctx.engine, path); });
}

Json wheel(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  double notches = r.number("notches");
  if (!(std::abs(notches) <= 100)) throw CommandError("'notches' must be between -100 and 100");
  return uiAction(ctx, [&] { return ui::wheel(ctx.engine, path, float(notches)); });
}

Json toggle(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  bool on = r.boolean("on");
  return uiAction(ctx, [&] { return ui::setToggle(ctx.engine, path, on); });
}

Json slide(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  float value = float(r.number("value"));
  return uiAction(ctx, [&] { return ui::setSlider(ctx.engine, path, value); });
}

// A frame for the press, one for each move and one for the release, as steering needs.
Json drag(Context& ctx, const Request& r) {
  std::string path = r.string("path");
  Vec2 delta{float(r.number("dx", 0)), float(r.number("dy", 0))};
  int steps = int(r.integer("steps", 4, 1, 1000));
  long ran = ctx.settle();
  ui::Drag finger(ctx.engine, path, delta, steps);
  if (!finger.check()) throw CommandError(finger.check().reason);
  while (!ctx.finished() && finger.next()) ran += ctx.runFrames(1);
  return framesAnswer(ctx, ran);
}

// A tap is a press frame then a release frame, so code reading either the edge or the held state sees
// it; a hold keeps the key down for its frames, as a player steering with it does.
Json key(Context& ctx, const Request& r) {
  std::string name = r.string("key");
  Key k = keyFromName(name);
  if (k == Key::None) {
    std::vector<std::string> known;
    for (int i = 1; i < int(Key::Count); ++i) known.push_back(keyName(Key(i)));
    throw CommandError("unknown key '" + name + "' (keys: " + joined(known) + ")");
  }
  std::string action = r.has("action") ? r.string("action") : "tap";
  bool hold = action == "hold";
  bool press = action == "press" || action == "tap" || hold, release = action == "release" || action == "tap" || hold;
  if (!press && !release)
    throw CommandError("'action' must be press, release or tap (or hold with 'frames'), got '" + action + "'");
  if (r.has("frames") && !hold) throw CommandError("'frames' goes with the hold action only");
  long held = hold ? r.integer("frames", 1, kMaxFrames) : 1;
  Input& in = ctx.engine.input();
  long ran = ctx.settle();
  if (press) {
    in.pressKey(k);
    ran += ctx.runFrames(held);
  }
  if (release) {
    in.releaseKey(k);
    ran += ctx.runFrames(1);
  }
  return framesAnswer(ctx, ran);
}

// Runs at once, between frames, like a button's click handler would.
Json call(Context& ctx, const Request& r) {
  std::string path = r.string("path"), op = r.string("op");
  std::string type = r.has("component") ? r.string("component") : "";
  GameObject* g = ctx.engine.find(path);
  if (!g || g->destroyed()) throw CommandError("no object at '" + path + "'");
  if (Component* c = replay::findOperation(*g, type, op)) {
    // A call reaches the game from outside its input: a replay keeps it too.
    if (auto* recorder = ctx.engine.findSystem<replay::Recorder>()) recorder->noteCall(path, c->typeName(), op);
    c->call(op);
    return {{"component", c->typeName()}};
  }
  std::vector<std::string> offered;
  for (auto& c : g->components())
    if (!c->destroyed() && (type.empty() || c->typeName() == type))
      for (auto& name : c->operationNames()) offered.push_back(c->typeName() + "." + name);
  std::string what = type.empty() ? "no component" : type;
  throw CommandError(what + " on '" + path + "' has no operation '" + op + "' (operations: " +
                     (offered.empty() ? "none" : joined(offered)) + ")");
}

// Answers once the file is on disk, or with the reason it is not. The outcome is shared with the front
// end, which still holds the capture when the run stops before its frame.
Json screenshot(Context& ctx, const Request& r) {
  std::string file = r.string("file");
  if (!ctx.engine.screen.capture) throw CommandError("screenshots need the desktop front end: this run has no game view");
  auto outcome = std::make_shared<std::optional<std::string>>();
  ctx.engine.screen.capture(file, [outcome](const std::string& error) { *outcome = error; });
  Json out = framesAnswer(ctx, ctx.runFrames(1));  // the capture is written once its frame is drawn
  if (!*outcome) throw CommandError("no frame was drawn, so '" + file + "' was not written");
  if (!(*outcome)->empty()) throw CommandError("the screenshot was not written: " + **outcome);
  out["file"] = file;
  return out;
}

// What the window sends when it loses or regains the focus, at once, between frames.
Json focus(Context& ctx, const Request& r) {
  bool focused = r.boolean("focused");
  ctx.engine.sendFocusChange(focused);
  return {{"focused", focused}};
}

// Headless, the screens are laid out for this window from now on, at once, between frames.
Json screenSize(Context& ctx, const Request& r) {
  if (ctx.engine.screen.gameViewSize)
    throw CommandError("a window lays the screens out for its own size: resize it, or start with --window-size");
  long w = r.integer("width", 64, 16384), h = r.integer("height", 64, 16384);
  ctx.engine.system<ui::UiSystem>().setScreenSize(int(w), int(h));
  return {{"window", Json::array({w, h})}};
}

Json quit(Context& ctx, const Request&) {
  ctx.engine.requestQuit();
  return Json::object();
}

}  // namespace

long Context::runFrames(long n) {
  long ran = 0;
  for (; ran < n && !finished(); ++ran) engine.frame(frameDelta);
  return ran;
}

void addDriveCommands(CommandTable& t) {
  t["step"] = step;
  t["advance"] = advance;
  t["wait_scene"] = waitScene;
  t["click"] = click;
  t["wheel"] = wheel;
  t["toggle"] = toggle;
  t["slide"] = slide;
  t["drag"] = drag;
  t["key"] = key;
  t["call"] = call;
  t["screenshot"] = screenshot;
  t["focus"] = focus;
  t["screen_size"] = screenSize;
  t["quit"] = quit;
}

}  // namespace hp::app::control
