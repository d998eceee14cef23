#pragma once
// The automation channel: one JSON command in, one JSON answer out, never an exception.
// Answers are {"ok":true,...} or {"ok":false,"error":"one line"}, echoing the request's "id".
#include <functional>
#include <string>
#include <string_view>

#include "app/control/commands.h"

namespace hp::app::control {

class Channel {
 public:
  Channel(Engine& engine, float frameDelta, std::function<bool()> stop);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  Json handle(std::string_view line);
  // The game quit (by a command or by itself) or a stop was asked: no more commands.
  bool finished() const { return ctx_.finished(); }

 private:
  Json run(const Json& request);

  Context ctx_;
  CommandTable commands_;
  Event<const SceneInfo&>::Id sceneLoaded_;
};

Json errorAnswer(std::string message);
// One line of output; text that is not valid UTF-8 is replaced rather than refused.
std::string toLine(const Json& answer);

}  // namespace hp::app::control
