#pragma once
// Opening links outside the game: only web pages (http, https) and store pages (market://,
// itms-apps://). The desktop opener starts the system's opener program with the link as its single
// argument — no shell sees it, so nothing in it is ever expanded or run.
#include <string>
#include <string_view>

namespace hp {
class Engine;
}

namespace hp::os {

// Why a link may not be opened, in a few words; empty when it may.
std::string linkRefusal(std::string_view url);

// The game's way to open a link: a refused link is one warning line and goes nowhere; an allowed
// one is handed to the engine's opener (the platform's, or a test's recorder).
bool openLink(Engine& engine, const std::string& url);

// The desktop platform opener, for Engine::urlOpener: checks the link again, then starts `program`
// (looked up in PATH) with the link as its only argument, without waiting for it. The child gets
// /dev/null for stdin and stdout (stdout may carry the automation channel), keeps stderr, and runs
// in a session of its own so it outlives the game.
bool spawnOpener(const std::string& url, const std::string& program = "xdg-open");

}  // namespace hp::os
