// PostgreSQL through libpq: a pool of connections, each with its own prepared statements, so the
// service's request threads and verification workers run side by side, and several service
// processes can share the database.
#include <libpq-fe.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "server/database.h"

namespace hp::services {
namespace {

// libpq's messages can span several lines and end in a newline; errors here are kept to one.
std::string firstLine(const char* text) {
  std::string s = text ? text : "";
  s = s.substr(0, s.find('\n'));
  return s.empty() ? "unknown error" : s;
}

// Owns a libpq result and frees it on each way out, including a throw. PQclear accepts null.
struct Result {
  PGresult* r;
  ~Result() { PQclear(r); }
};

// Has no lock of its own: PgDatabase lends a connection to one transaction at a time, which also
// protects statements_.
class PgConnection : public Connection {
 public:
  explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      // Copied before PQfinish frees the message. The close is done by hand because a constructor
      // that throws never gets its destructor run.
      std::string why = firstLine(PQerrorMessage(conn_));
      PQfinish(conn_);
      throw DatabaseError("postgresql: " + why);
    }
    // Notices (an existing table skipped, say) are not the service's to print.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~PgConnection() override { PQfinish(conn_); }

  bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }

  Rows run(const std::string& sql, const Params& params) override {
    // values points into text and params, so both must stay put until the call returns. text gets
    // its full size here for that reason: growing it later could move the strings. A null pointer
    // is sent as NULL.
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (auto* n = std::get_if<std::int64_t>(&params[i])) text[i] = std::to_string(*n), values[i] = text[i].c_str();
      else if (auto* t = std::get_if<std::string>(&params[i])) values[i] = t->c_str();
      else values[i] = nullptr;
    }
    Result res{PQexecPrepared(conn_, statement(sql, int(params.size())).c_str(), int(params.size()), values.data(),
                              nullptr, nullptr, 0)};
    auto status = PQresultStatus(res.r);
    // A query that returns rows ends in the first status, a statement without rows in the second.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      throw DatabaseError("postgresql: " + firstLine(PQresultErrorMessage(res.r)));
    Rows rows(std::size_t(PQntuples(res.r)));
    for (int r = 0; r < PQntuples(res.r); ++r)
      for (int c = 0; c < PQnfields(res.r); ++c)
        rows[std::size_t(r)].push_back(PQgetisnull(res.r, r, c) ? std::nullopt
                                                                 : std::optional<std::string>(PQgetvalue(res.r, r, c)));
    return rows;
  }

 private:
  // Keyed by the exact SQL text, so the map stays small only while values are passed as
  // parameters.
  const std::string& statement(const std::string& sql, int nparams) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    // Names run s0, s1, s2 with the map's size. A failed prepare adds nothing, so its name is used
    // again.
    std::string name = "s" + std::to_string(statements_.size());
    Result res{PQprepare(conn_, name.c_str(), sql.c_str(), nparams, nullptr)};
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK)
      throw DatabaseError("postgresql: " + firstLine(PQresultErrorMessage(res.r)));
    return statements_.emplace(sql, name).first->second;
  }

  PGconn* conn_;
  std::map<std::string, std::string> statements_;
};

// A pool that grows on demand. open_ counts connections that are idle, lent out or being opened
// and stays within max_; mutex_ guards it and idle_.
class PgDatabase : public Database {
 public:
  PgDatabase(std::string url, int connections) : url_(std::move(url)), max_(std::max(1, connections)) {
    idle_.push_back(std::make_unique<PgConnection>(url_));  // a wrong URL is told at start, not at first use
    open_ = 1;
  }

  Kind kind() const override { return Kind::Postgresql; }

  // The connection goes back to the pool whether or not the work throws. Otherwise its slot would
  // stay taken, and later callers could wait forever.
  void transact(const std::function<void(Connection&)>& work) override {
    auto conn = take();
    try {
      conn->run("BEGIN", {});
      work(*conn);
      conn->run("COMMIT", {});
    } catch (...) {
      // A dead connection cannot roll back. An error from the rollback itself is dropped, so the
      // caller sees the one that caused it.
      if (conn->ok()) {
        try {
          conn->run("ROLLBACK", {});
        } catch (const DatabaseError&) {
        }
      }
      give(std::move(conn));
      throw;
    }
    give(std::move(conn));
  }

 private:
  std::unique_ptr<PgConnection> take() {
    std::unique_lock lock(mutex_);
    // Waits only when nothing is idle and the pool is full; give wakes one waiter.
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return conn;
    }
    // The slot is claimed under the lock, then the lock is released so a slow connect does not
    // hold up others. If connecting fails, give(nullptr) returns the slot and wakes a waiter.
    ++open_;
    lock.unlock();
    try {
      return std::make_unique<PgConnection>(url_);
    } catch (...) {
      give(nullptr);
      throw;
    }
  }

  // A broken connection is dropped; the next taker opens a fresh one.
  void give(std::unique_ptr<PgConnection> conn) {
    std::lock_guard lock(mutex_);
    // Only a healthy connection becomes idle again; a broken or null one just lowers the count,
    // which makes room for a new one.
    if (conn && conn->ok()) idle_.push_back(std::move(conn));
    else --open_;
    freed_.notify_one();
  }

  std::string url_;
  int max_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  int open_ = 0;
};

}  // namespace

std::unique_ptr<Database> openPostgresql(const std::string& url, int connections) {
  return std::make_unique<PgDatabase>(url, connections);
}

}  // namespace hp::services
