// hallpass-services: the game's online achievements and leaderboards (docs/services.md).
// The only file of the service that includes CLI11: it is slow to compile.
#include <signal.h>
#include <sys/socket.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <thread>

#include "engine/core/log.h"
#include "platform/os/data_paths.h"
#include "scenes/data_error.h"
#include "server/api.h"
#include "server/schema.h"

namespace {

namespace fs = std::filesystem;
using namespace hp::services;

// An empty string or path means the option was not given; fillDefaults replaces it after parsing.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8123;
  std::string db;  // an SQLite file or a postgresql:// URL
  fs::path dataDir, dataRoot;
  std::string game;
  // hardware_concurrency may return 0 when it cannot tell, so at least one worker is kept.
  int workers = int(std::max(1u, std::thread::hardware_concurrency()));
  int threads = 8;
  double verifyTimeout = 60;
  double rate = 10, burst = 60;
};

// Returns -1 to carry on, otherwise the exit code: 0 after --help or --version, 2 for bad
// arguments.
int parse(int argc, char** argv, Options& o) {
  CLI::App cli{"Hall Pass online services: achievements and replay-verified leaderboards.", "hallpass-services"};
  cli.set_version_flag("--version", std::string("hallpass-services ") + HP_VERSION);
  cli.add_option("--host", o.host, "Address to listen on")->capture_default_str();
  cli.add_option("--port", o.port, "Port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535))->capture_default_str();
  cli.add_option("--db", o.db, "SQLite file, or a postgresql:// URL (default: services.db in the data directory)");
  cli.add_option("--data-dir", o.dataDir, "Directory of the default SQLite file and the replays being verified");
  cli.add_option("--data-root", o.dataRoot, "Directory of the game's data files (its catalog; passed on to the game)");
  cli.add_option("--game", o.game, "The game binary that verifies replays (default: hallpass beside this one)");
  cli.add_option("--workers", o.workers, "Replays verified at once")->check(CLI::Range(1, 256))->capture_default_str();
  cli.add_option("--threads", o.threads, "Requests served at once")->check(CLI::Range(1, 1024))->capture_default_str();
  cli.add_option("--verify-timeout", o.verifyTimeout, "Seconds one replay may take before it is refused")
      ->check(CLI::Range(0.1, 3600.0))->capture_default_str();
  cli.add_option("--rate", o.rate, "Requests per second per player (and per address before sign-in)")
      ->check(CLI::Range(0.01, 1e6))->capture_default_str();
  cli.add_option("--burst", o.burst, "Requests a player may make at once")->check(CLI::Range(1.0, 1e6))->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  return -1;
}

// The data directory is settled first because the default database path is built from it.
void fillDefaults(Options& o, const char* argv0) {
  if (o.dataDir.empty()) o.dataDir = hp::os::defaultDataDir() / "services";
  if (o.dataRoot.empty()) o.dataRoot = hp::os::findDataRoot(argv0);
  if (o.db.empty()) o.db = (o.dataDir / "services.db").string();
  if (o.game.empty()) {
    std::error_code ec;
    // Follows links to the real binary. If that fails the path is empty and the game becomes plain
    // "hallpass".
    o.game = (fs::canonical("/proc/self/exe", ec).parent_path() / "hallpass").string();
  }
}

// The database's location for the log: never a password in a URL.
std::string loggableDb(const std::string& db) {
  // A file path has no "://" and is shown as it is.
  return db.find("://") == std::string::npos ? db : hp::loggableUrl(db);
}

int fail(const std::string& line) {
  std::cerr << "hallpass-services: " << line << "\n";
  return 1;
}

}  // namespace

// The objects here refer to one another, so their order matters: each is declared after what it
// uses and, being destroyed in reverse, goes before it. The workers, for one, end before the
// verifier and the store.
int main(int argc, char** argv) {
  Options o;
  if (int rc = parse(argc, argv, o); rc >= 0) return rc;
  fillDefaults(o, argv[0]);
  // SIGINT and SIGTERM are waited for by one thread; every other thread keeps them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread starts, since threads inherit the mask. One started earlier could
  // receive the signal itself and end the process without a clean stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Database> db;
  ServiceCatalog catalog;
  try {
    catalog = loadCatalog(o.dataRoot);
    // One connection for each request thread and each worker, so with 8 threads and 4 workers up
    // to 12 transactions can run without waiting for one.
    db = openDatabase(o.db, o.threads + o.workers);
    migrate(*db);
  } catch (const hp::DataError& e) {
    return fail(e.what());
  } catch (const DatabaseError& e) {
    return fail(loggableDb(o.db) + ": " + e.what());
  }
  std::error_code ec;
  const fs::path work = o.dataDir / "verifying";
  fs::create_directories(work, ec);
  if (ec) return fail("cannot make " + work.string() + ": " + ec.message());

  Store store(*db);
  // Done before the workers exist, so a submission they have just taken up cannot be mistaken for
  // a leftover.
  if (auto n = store.requeueUnfinished(); n > 0)
    hp::log::warning(std::to_string(n) + " submissions left unverified by the last run are queued again");
  // Converted to milliseconds to keep fractions: 0.5 seconds becomes 500.
  const auto limit = std::chrono::milliseconds(std::int64_t(o.verifyTimeout * 1000));
  Verifier verifier(o.game, o.dataRoot, work, limit);
  std::string build = verifier.buildId();
  if (build.empty()) hp::log::warning("the game " + o.game + " gave no build id: replays of any build are re-run");
  Workers workers(store, verifier, catalog, build, o.workers);
  RateLimit rateLimit(o.rate, o.burst);
  ApiContext context{store, catalog, workers, rateLimit, kindName(db->kind()), build};

  httplib::Server server;
  // The server takes ownership of the pool this returns.
  server.new_task_queue = [threads = o.threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  mountApi(server, context);
  // The library listens with a backlog of 5, which drops the connections of a crowd arriving at once;
  // listening again on the same socket raises it.
  int listening = -1;
  // Setting this callback replaces the library's own, so the default options are applied by hand.
  // It has to be set before binding, which is when the socket is made and its number noted.
  server.set_socket_options([&](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  // Port 0 lets the system choose, and the number returned is the one announced below. Both ways
  // give -1 on failure.
  int port = o.port == 0 ? server.bind_to_any_port(o.host) : (server.bind_to_port(o.host, o.port) ? o.port : -1);
  if (port < 0) return fail("cannot listen on " + o.host + ":" + std::to_string(o.port));
  if (listening >= 0) listen(listening, 1024);
  // Started only after binding has succeeded: returning from main with a thread still joinable
  // would terminate the program.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  // endl flushes, so a program reading this through a pipe learns the port at once.
  std::cout << "hallpass-services: listening on http://" << o.host << ":" << port << std::endl;
  hp::log::info("database " + loggableDb(o.db) + " (" + kindName(db->kind()) + "), " + std::to_string(o.workers) +
                " verification workers, game " + o.game);
  // Blocks until the stopper calls stop or the socket fails.
  server.listen_after_bind();
  // Not stopped by a signal (the socket failed): the stopper still waits, so wake it.
  kill(getpid(), SIGTERM);
  // If a signal had already ended the wait, the extra SIGTERM just stays blocked and pending, and
  // the join returns at once.
  stopper.join();
  return 0;
}
