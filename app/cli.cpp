// The only file that includes CLI11: it is slow to compile.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/options.h"

namespace hp::app {

// Options bound to a field of `out` are written straight into it, so the values it holds on entry
// are the defaults. Those that need converting, or a test of whether they were given, go to locals
// first and are carried over after the parse. Help and version exit with 0, bad usage exits with
// 2, and otherwise a default ParseResult is returned.
ParseResult parseCommandLine(int argc, char** argv, Options& out) {
  CLI::App cli{"Hall Pass: catch the student before it gets out of school.", "hallpass"};
  cli.set_version_flag("--version", std::string("hallpass ") + HP_VERSION);
  // Starts as the name of the level already set, so the parseLogLevel call after the parse
  // converts that same level back when --log-level is absent.
  std::string logLevel = logLevelName(out.logLevel);
  long frames = 0;
  double seconds = 0;
  auto* headless = cli.add_flag("--headless", out.headless, "Run without a window (tests, benchmarks, self-play)");
  cli.add_flag("--dev", out.dev, "Developer mode: debug keys and store screenshots (U)");
  auto* realtime = cli.add_flag("--realtime", out.realtime, "Pace the headless loop to real time");
  auto* control = cli.add_flag("--control", out.control, "Driven by JSON commands on stdin, in a window when one opens (docs/automation.md)");
  // An exclusion holds both ways in CLI11, so naming a pair once is enough. The two here and the
  // one below make --script, --control and --realtime mutually exclusive.
  cli.add_option("--script", out.script, "Driven by the commands of FILE; exits 1 at the first failure")
      ->check(CLI::ExistingFile)
      ->excludes(control)
      ->excludes(realtime);
  control->excludes(realtime);
  cli.add_option("--data-dir", out.dataDir, "Directory of the player's settings and logs");
  cli.add_option("--data-root", out.dataRoot, "Directory of the game's data files");
  cli.add_option("--date-url", out.dateUrl, "Web server whose \"date\" header gives the day (overrides data/net.toml)")
      ->check(CLI::Validator([](const std::string& url) { return url.empty() ? "an empty URL names no server" : ""; }, "URL"));
  cli.add_option("--ads", out.ads, "Ad networks: desktop (only the coin shop's videos), always, never, flaky, slow or refusing fill (default: data/ads.toml, desktop)")
      ->check(CLI::IsMember({"desktop", "always", "never", "flaky", "slow", "refusing"}));
  // Holds either one of the three words or a URL; the two meanings are split into out.services and
  // out.servicesUrl after the parse.
  std::string services = "online";
  cli.add_option("--services", services,
                 "Game services: online, offline to make every sign-in fail, failing to make every submission fail "
                 "(all three on this machine), or the URL of an online service, http://HOST:PORT")
      ->check(CLI::Validator(
          [](const std::string& v) {
            if (v == "online" || v == "offline" || v == "failing") return std::string();
            bool url = (v.starts_with("http://") || v.starts_with("https://")) && v.find("://") + 3 < v.size();
            return url ? std::string() : "want online, offline, failing or an http:// URL, got \"" + v + "\"";
          },
          "online|offline|failing|URL"));
  cli.add_option("--seed", out.seed, "Seed of the run's random generator (same seed, same game)");
  cli.add_option("--log-level", logLevel, "Lowest level shown: info, warning or error")
      ->check(CLI::IsMember({"info", "warning", "error"}));
  auto* framesOpt = cli.add_option("--frames", frames, "Run this many frames, then quit")->check(CLI::PositiveNumber);
  auto* secondsOpt =
      cli.add_option("--seconds", seconds, "Run this many seconds of game loop, then quit")->check(CLI::PositiveNumber);
  auto* autoplay = cli.add_flag("--autoplay", out.autoplay, "Self-play: the teacher bot plays --games games (needs --headless)");
  cli.add_option("--games", out.games, "Self-play: number of games")->check(CLI::PositiveNumber);
  cli.add_option("--difficulty", out.difficulty, "Self-play: 0 easy, 1 normal, 2 hard")->check(CLI::Range(0, 2));
  cli.add_option("--speed-mode", out.speedMode, "Self-play: 1 normal speed, 2 double speed")->check(CLI::Range(1, 2));
  // The {false} is CLI11's way to give a flag the value it stores: naming --no-characters sets
  // out.characters to false, and leaving it out keeps the default.
  cli.add_flag("--no-characters{false}", out.characters,
               "Self-play: the chase alone, without the school's other characters (to compare speeds)");
  cli.add_option("--game-time-limit", out.gameTimeLimit, "Self-play: seconds of game time before a game counts as a timeout")
      ->check(CLI::PositiveNumber);
  cli.add_option("--replays", out.replaysDir, "Self-play: write each game's replay into DIR");
  // This holds one way: --autoplay without --headless is a usage error, but --headless works
  // alone.
  autoplay->needs(headless);
  cli.add_option("--verify-replay", out.verifyReplay,
                 "Play a replay headless as fast as it can; one JSON line says whether it ends as recorded (exit 0, 1; 2: a bad file)");
  cli.add_flag("--build-id", out.buildId, "Print the build id replays carry, then exit");
  auto* replayOpt = cli.add_option("--replay", out.replay,
                 "Watch a replay in a window (keys below); headless it plays through and prints what --verify-replay does");
  cli.add_option("--replay-speed", out.replaySpeed, "Watching: the speed it starts at, 1, 2, 4 or 8")
      ->check(CLI::IsMember({1, 2, 4, 8}))
      ->needs(replayOpt);
  std::string windowSize;
  int fpsCap = 0;
  auto* fpsOpt = cli.add_option("--fps-cap", fpsCap, "Window: at most this many frames a second (0: no cap, no vsync)")
                     ->check(CLI::NonNegativeNumber);
  auto* shotOpt = cli.add_option("--screenshot", out.screenshot, "Window: draw --frames frames, save the last as PNG");
  auto* benchOpt = cli.add_flag("--bench-render", out.benchRender, "Window: time --seconds of drawing (default 10), print a report");
  auto* demoOpt = cli.add_option("--demo-scene", out.demoScene, "Window: the front end's test scene instead of the game")
                      ->check(CLI::IsMember({"day", "night"}));
  cli.add_option("--window-size", windowSize, "Window size at start, WIDTHxHEIGHT (default 1280x720); headless, the screen the UI is laid out for");
  // --window-size is not in this list because it also means something headless, the screen the UI
  // is laid out for.
  for (auto* o : {shotOpt, benchOpt, demoOpt}) o->excludes(headless);
  cli.footer(
      "Keys in a window (gamepad in brackets):\n"
      "  Left/A, Right/D  turn the teacher (stick, d-pad)\n"
      "  Space            take the step once the ruler is full (A)\n"
      "  Escape           pause menu in a game, back on the other screens (Start, B)\n"
      "  Tab, arrows      move the focus ring (shoulders, d-pad, stick); in a game Tab only\n"
      "  Return, Space    press the focused button (X, A); in a game Return only\n"
      "  F11, Alt+Enter   fullscreen on / off\n"
      "  F12              screenshot into <data dir>/screenshots/\n"
      "  F3               developer overlay\n"
      "  U                with --dev: a store screenshot into ~/Desktop/Screenshots\n"
      "Watching a replay (--replay, or from the game's screens):\n"
      "  Space            pause / play (A)\n"
      "  Left, Right      5 seconds back / on (d-pad, stick); a click on the bar goes there\n"
      "  Up, Down         faster / slower: 1x, 2x, 4x, 8x (d-pad, stick)\n"
      "  Escape           stop watching (B, Start)");
  // Help and version requests arrive as exceptions derived from ParseError, so their handlers must
  // stand before the general one. Otherwise --help would be reported as an error and exit with 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    return {ParseOutcome::Exit, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << cli.version() << '\n';
    return {ParseOutcome::Exit, 0};
  } catch (const CLI::ParseError& e) {
    std::cerr << "hallpass: " << e.what() << " (see --help)\n";
    return {ParseOutcome::Exit, 2};
  }
  parseLogLevel(logLevel, out.logLevel);
  using gameservices::Availability;
  // A URL matches neither word and so falls through to Online; the line below then records the
  // address as well.
  out.services = services == "offline"   ? Availability::Offline
                 : services == "failing" ? Availability::Failing
                                         : Availability::Online;
  if (services.find("://") != std::string::npos) out.servicesUrl = services;
  // An option pointer's target tests true when the option was given, so without it these fields
  // keep what they had. For --fps-cap this keeps an explicit 0, which means no cap, apart from no
  // option at all.
  if (*framesOpt) out.frames = frames;
  if (*secondsOpt) out.seconds = seconds;
  if (*fpsOpt) out.fpsCap = fpsCap;
  int used = 0;
  out.windowSizeGiven = !windowSize.empty();
  // %n stores how many characters were read and does not count towards sscanf's result, so 2 means
  // both numbers were found. Comparing it with the length refuses trailing text: "1280x720px"
  // reads 8 of 10 characters. Width and height may already be overwritten when this fails, which
  // is why the function exits with an error at once.
  if (!windowSize.empty() &&
      (std::sscanf(windowSize.c_str(), "%dx%d%n", &out.windowWidth, &out.windowHeight, &used) != 2 ||
       used != int(windowSize.size()) || out.windowWidth < 64 || out.windowHeight < 64)) {
    std::cerr << "hallpass: --window-size wants WIDTHxHEIGHT of at least 64x64, got \"" << windowSize << "\"\n";
    return {ParseOutcome::Exit, 2};
  }
  // Must come after the copies above, since out.frames and out.seconds take their command line
  // values there.
  if (out.commandDriven() && (out.frames || out.seconds)) {
    std::cerr << "hallpass: --control and --script advance frames by command; drop --frames and --seconds\n";
    return {ParseOutcome::Exit, 2};
  }
  // A seed of 0 asks for one from the clock. Setting the lowest bit keeps the result from being 0
  // again: a count of 1000 becomes 1001, and 1001 stays as it is.
  if (out.seed == 0)
    out.seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
  return {};
}

}  // namespace hp::app
