/*
 * Gives each test a database and a running service, and speaks to that service over HTTP. For
 * PostgreSQL, SetUp asks for the one shared cluster, which is started on first request, and takes
 * a new database from it; for SQLite it just names a file. A test must then assign the result of
 * start() to `service` before using call(), signUp(), submit() or settled(), since all of them go
 * through its port. The child process reports that port on its stdout, and its stderr goes to a
 * file that failure messages quote.
 */
#include "tests/services/service_fixture.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/process.h"

extern char** environ;

namespace hp::test {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin/";
// chown takes this number while runuser takes the name "nobody"; both must mean the same account,
// or the tools cannot write to the folder.
constexpr uid_t kNobody = 65534;

int freePort() {
  auto url = LoopbackServer::closedPortUrl();  // "http://127.0.0.1:PORT/"
  // Parsing stops at the closing slash: "5433/" gives 5433.
  return std::stoi(url.substr(url.rfind(':') + 1));
}

// PostgreSQL's tools refuse to run as root: as root they run as "nobody".
ProcessResult asPgUser(const std::string& tool, std::vector<std::string> args) {
  std::string program = std::string(kPgBin) + tool;
  if (geteuid() == 0) {
    // The tool becomes an argument of runuser, and "--" keeps the tool's own options, such as -D,
    // from being read as runuser's.
    args.insert(args.begin(), {"-u", "nobody", "--", program});
    program = "/usr/sbin/runuser";
  }
  ProcessOptions opt;
  opt.timeout = std::chrono::seconds(60);
  return runProcess(program, args, opt);
}

std::string randomHex(std::size_t digits) {
  static std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < digits; ++i) s += kDigits[rng() % 16];
  return s;
}

struct StopCluster : ::testing::Environment {
  void TearDown() override {
    std::string why;
    if (auto* c = PgCluster::get(why)) c->stop();
  }
};
// Registered during static initialisation, so before the tests run; gtest owns the object and
// deletes it.
[[maybe_unused]] auto* const kStopCluster = ::testing::AddGlobalTestEnvironment(new StopCluster);

}  // namespace

// ---- PostgreSQL ----

PgCluster* PgCluster::get(std::string& why) {
  static PgCluster* cluster = nullptr;
  static std::string failure;
  // Only one start is attempted per process. After a failure each later caller gets null and the
  // same reason at once, instead of waiting for another initdb.
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* c = new PgCluster;
    failure = c->start();
    if (failure.empty()) cluster = c;
  }
  why = failure;
  return cluster;
}

// Returns an empty string on success, otherwise the reason. `running_` is set last, so stop() does
// nothing for a cluster that never came up.
std::string PgCluster::start() {
  if (!fs::exists(std::string(kPgBin) + "initdb")) return std::string("no PostgreSQL server binaries in ") + kPgBin;
  const auto data = dir_ / "data";
  // Must come before initdb, which as nobody has to create the data folder inside this one.
  if (geteuid() == 0 && chown(dir_.path().c_str(), kNobody, kNobody) != 0) return "cannot hand the cluster's folder to nobody";
  auto init = asPgUser("initdb", {"-D", data.string(), "-A", "trust", "-U", "test", "--no-sync"});
  if (init.exitCode != 0) return "initdb failed: " + init.err;
  port_ = freePort();
  // With -w the call returns once the server is ready, so databases can be created straight away.
  // The socket goes into the temp folder, and fsync is off because the data need not survive a
  // crash.
  auto started = asPgUser("pg_ctl", {"-D", data.string(), "-l", (dir_ / "log").string(), "-w", "-o",
                                     "-k " + dir_.path().string() + " -p " + std::to_string(port_) +
                                         " -c listen_addresses=127.0.0.1 -c fsync=off",
                                     "start"});
  if (started.exitCode != 0) return "pg_ctl start failed: " + started.out + started.err;
  running_ = true;
  return "";
}

// CREATE DATABASE has to be sent from an existing database, hence the connection to "postgres".
// The counter names them t1, t2 and so on. A failure marks the test as failed, but the URL is
// still returned.
std::string PgCluster::freshDatabase() {
  const std::string base = "postgresql://test@127.0.0.1:" + std::to_string(port_) + "/";
  const std::string name = "t" + std::to_string(++databases_);
  if (!runSql(base + "postgres", "CREATE DATABASE " + name)) ADD_FAILURE() << "cannot create a database on the test cluster";
  return base + name;
}

// A failed connection needs no check of its own: libpq then reports an error status for the query,
// and PQclear accepts null. `first` is left untouched on failure or when there are no rows.
bool runSql(const std::string& url, const std::string& sql, std::string* first) {
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  auto status = PQresultStatus(r);
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (ok && first && PQntuples(r) > 0) *first = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  return ok;
}

void PgCluster::stop() {
  if (!running_) return;
  running_ = false;
  asPgUser("pg_ctl", {"-D", (dir_ / "data").string(), "-m", "fast", "-w", "stop"});
}

// ---- the service process ----

ServiceProcess::ServiceProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
    : errFile_((fs::temp_directory_path() / ("hallpass-services-" + randomHex(12) + ".err")).string()) {
  std::vector<std::string> argv{HP_SERVICES_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  envs.insert(envs.end(), env.begin(), env.end());
  // These pointers lead into the strings of `argv` and `envs`, so both vectors must be complete by
  // now and outlive the fork. execve needs the closing null in each.
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  for (auto& e : envs) cenv.push_back(e.data());
  cargv.push_back(nullptr), cenv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = fork();
  if (pid_ == 0) {
    // dup2 clears close-on-exec on the copies, so the service keeps only its stdout and stderr
    // while the original descriptors close at exec.
    dup2(out[1], 1), dup2(err, 2);
    execve(cargv[0], cargv.data(), cenv.data());
    // Reached only if execve fails. _exit leaves without running the test binary's exit handlers
    // or flushing its buffers a second time.
    _exit(127);
  }
  // The parent has to drop its write end, or read() would never see end of file when the child
  // dies before printing a line.
  close(out[1]), close(err);
  // Its first line on stdout names the URL it listens on.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[256];
  // Polling in 200 ms slices lets the deadline be checked even when the child stays silent.
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, std::size_t(n));
  }
  close(out[0]);
  auto at = text.find("http://127.0.0.1:");
  // The prefix is 17 characters long, so the number starts there. If no URL came, `port_` stays -1
  // and up() is false.
  if (at != std::string::npos) port_ = std::stoi(text.substr(at + 17));
}

ServiceProcess::~ServiceProcess() {
  killNow();
  std::error_code ec;
  fs::remove(errFile_, ec);
}

// The pid is forgotten once reaped, so a second call returns -1 and cannot signal an unrelated
// process that got the same number. The status is raw: after SIGKILL it is 9, and after exit code
// 1 it is 256.
int ServiceProcess::end(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::string ServiceProcess::errors() const {
  std::ifstream in(errFile_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- the suite ----

void ServiceTest::SetUp() {
  if (GetParam() == Backend::Sqlite) {
    db = (dir / "services.db").string();
    return;
  }
  std::string why;
  auto* cluster = PgCluster::get(why);
  // Skipping in SetUp keeps the test body from running, so `db` is never used empty.
  if (!cluster) GTEST_SKIP() << why;
  db = cluster->freshDatabase();
}

std::unique_ptr<ServiceProcess> ServiceTest::start(std::vector<std::string> extra, const std::vector<std::string>& env) {
  // Port 0 lets the system choose a free port, which ServiceProcess reads back. `db` and `dir`
  // stay the same for the whole test, so a second start finds the data of the first.
  std::vector<std::string> args{"--port", "0", "--db", db, "--data-dir", dir.path().string(), "--game",
                                game, "--data-root", HP_DATA_ROOT, "--threads", "4"};
  if (std::find(extra.begin(), extra.end(), "--workers") == extra.end()) extra.insert(extra.end(), {"--workers", "2"});
  args.insert(args.end(), extra.begin(), extra.end());
  auto s = std::make_unique<ServiceProcess>(args, env);
  EXPECT_TRUE(s->up()) << s->errors();
  return s;
}

Answer ServiceTest::call(const std::string& method, const std::string& path, const std::optional<Player>& who,
                         const std::string& body) {
  httplib::Client client("127.0.0.1", service->port());
  client.set_read_timeout(30, 0);
  httplib::Headers headers;
  if (who) headers.emplace("Authorization", who->auth());
  auto res = method == "GET" ? client.Get(path, headers) : client.Post(path, headers, body, "application/json");
  Answer a;
  // Status 0 with a null body means that no response came.
  if (!res) return a;
  a.status = res->status;
  // A body that is not JSON becomes a discarded value instead of throwing.
  a.body = json::parse(res->body, nullptr, false);
  return a;
}

Player ServiceTest::signUp(const std::string& name) {
  Player p{randomHex(32), randomHex(64)};
  auto a = call("POST", "/v1/players", std::nullopt, json{{"player", p.id}, {"token", p.token}, {"name", name}}.dump());
  EXPECT_EQ(a.status, 201) << a.body;
  return p;
}

std::string ServiceTest::requestId() { return randomHex(32); }

Answer ServiceTest::submit(const Player& p, const std::string& board, long long score, const std::string& replay,
                           const std::string& request) {
  // Passing `request` lets a test repeat an earlier request's id; left empty, each call gets a new
  // one.
  json body{{"request", request.empty() ? requestId() : request}, {"leaderboard", board}, {"score", score}};
  if (!replay.empty()) body["replay"] = base64(replay);
  return call("POST", "/v1/scores", p, body.dump());
}

json ServiceTest::settled(const Player& p, const std::string& submission, std::chrono::seconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  json last;
  while (std::chrono::steady_clock::now() < deadline) {
    last = call("GET", "/v1/submissions/" + submission, p).body;
    if (last.value("state", "") == "accepted" || last.value("state", "") == "rejected") return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // When patience runs out this is the last answer seen, so callers must check `state` themselves.
  return last;
}

std::string standInReplay(int code, const std::string& answer, int pause) {
  // The code and the pause share the first line: code 0, answer "{}" and pause 2 give "0 2", then
  // "{}".
  return std::to_string(code) + " " + std::to_string(pause) + "\n" + answer + "\n";
}

json gameAnswer(const std::string& difficulty, bool win, double hudSeconds, bool match) {
  json result{{"win", win}, {"hud_seconds", hudSeconds}, {"notebooks", 3}};
  // Recorded and reached hold the same result even when `match` is false.
  return {{"match", match},     {"build", "stand-in-build"}, {"difficulty", difficulty}, {"speed_mode", 1},
          {"night", false},     {"recorded", result},        {"reached", result},        {"frames", 600},
          {"wall_seconds", 0.1}};
}

std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Going through uint8_t stops a byte above 127 from sign-extending over the other bits. Three
    // bytes fill 24 bits, read out as four 6-bit indexes: "Ma" gives 19, 22 and 4, so "TWE" plus
    // one "=" for the absent third byte.
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
    out += kAlphabet[n >> 18], out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

}  // namespace hp::test
