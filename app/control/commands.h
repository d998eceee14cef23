#pragma once
// The commands of the automation channel, grouped by file: reading the game (inspect_commands.cpp),
// driving it (drive_commands.cpp), handing the teacher to the bot (bot_command.cpp) and checking it
// (expect_command.cpp). docs/automation.md lists them.
#include <functional>
#include <map>
#include <string_view>

#include "app/control/request.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"

namespace hp::bot {
class TeacherBot;
}

namespace hp::app::control {

// What every command works on. The game advances only through runFrames.
struct Context {
  Engine& engine;
  float frameDelta;            // seconds of one frame, the headless loop's fixed delta
  std::function<bool()> stop;  // a signal asked the run to end
  std::int64_t loadedAtFrame;   // the frame at whose end the active scene was loaded
  Ref<bot::TeacherBot> bot;     // playing the teacher since a "bot" command, until it or its scene goes

  // Runs up to `n` frames, fewer when the game quits or a stop is asked; returns how many ran.
  long runFrames(long n);
  // Runs the first frame of a scene that the last frame loaded, so its start calls have run before
  // input arrives: a player only sees, and so clicks, a screen after that frame. Returns frames run.
  long settle() { return engine.time().frameCount == loadedAtFrame ? runFrames(1) : 0; }
  bool finished() const { return engine.quitRequested() || (stop && stop()); }
};

// A command's fields go into its answer next to "ok"; a refusal throws CommandError.
using Handler = std::function<Json(Context&, const Request&)>;
using CommandTable = std::map<std::string, Handler, std::less<>>;

void addInspectCommands(CommandTable& table);
void addDriveCommands(CommandTable& table);
void addBotCommand(CommandTable& table);
void addExpectCommand(CommandTable& table);

// Shared by "get"/"prefs" and "expect": the same fields in both. A widget's "color" is that of the
// text it reports, as "#rrggbbaa": the menu shows a chosen option by its caption's colour.
Json widgetFields(Engine& engine, const ui::WidgetState& state);
Json prefEntry(const Prefs::Value& value);  // {"type": "int"|"float"|"string", "value": ...}

}  // namespace hp::app::control
