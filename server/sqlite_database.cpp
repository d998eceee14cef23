// SQLite: one connection behind a lock, so one process at a time. In write-ahead-log mode every
// commit survives a killed service; syncing at checkpoints only (NORMAL) may lose the last commits to
// a power cut, never the file.
#include <map>
#include <mutex>

#include "engine/core/sqlite_util.h"
#include "server/database.h"

namespace hp::services {
namespace {

// The shared SQL numbers its parameters as PostgreSQL does ($1); SQLite reads the same as ?1.
std::string sqliteParameters(const std::string& sql) {
  std::string out = sql;
  // Only a '$' right before a digit changes, so "$12" becomes "?12" and other dollar signs stay.
  // Writing the bound as i + 1 keeps an empty string from wrapping below zero.
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == '$' && std::isdigit(static_cast<unsigned char>(out[i + 1]))) out[i] = '?';
  return out;
}

class SqliteConnection : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}

  Rows run(const std::string& sql, const Params& params) override {
    sqlite3_stmt* s = statement(sql);
    // SQLite counts parameters from 1, so params[0] fills $1, wherever and however often the SQL
    // uses it.
    for (std::size_t i = 0; i < params.size(); ++i) bind(s, int(i + 1), params[i]);
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      Row row;
      for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
        // SQL NULL becomes an empty optional, which callers can tell apart from an empty text.
        // Numbers leave as text too.
        if (sqlite3_column_type(s, c) == SQLITE_NULL) row.emplace_back();
        else row.emplace_back(std::string(sql::columnText(s, c)));
      }
      rows.push_back(std::move(row));
    }
    // Done before the error check, so a cached statement can be bound again even after a failed
    // step.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    return rows;
  }

 private:
  sqlite3_stmt* statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db_, sqliteParameters(sql).c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
      // Keyed by the SQL as the caller wrote it; a statement that fails to prepare is not cached.
      it = statements_.emplace(sql, sql::Statement(s)).first;
    }
    return it->second.get();
  }

  static void bind(sqlite3_stmt* s, int i, const Value& v) {
    if (auto* n = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(s, i, *n);
    else if (auto* t = std::get_if<std::string>(&v)) sqlite3_bind_text(s, i, t->data(), int(t->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, i);
  }

  // Borrowed: SqliteDatabase owns the handle and closes it.
  sqlite3* db_;
  std::map<std::string, sql::Statement> statements_;
};

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::string& file) {
    if (auto problem = sql::makeFolderFor(file); !problem.empty()) throw DatabaseError(problem);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before the check and
    // gets closed either way.
    db_.reset(raw);
    if (rc != SQLITE_OK) throw DatabaseError("cannot open " + file + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    sqlite3_busy_timeout(raw, 5000);
    // Opening does not read the file yet, so one that is not a database shows up here. SQLite
    // enforces REFERENCES only on connections that turn foreign_keys on.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"})
      if (sqlite3_exec(raw, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(file + " is not a database this service can use: " + sqlite3_errmsg(raw));
    conn_ = std::make_unique<SqliteConnection>(raw);
  }
  Kind kind() const override { return Kind::Sqlite; }

  void transact(const std::function<void(Connection&)>& work) override {
    // Held until the work has ended, so the work must not call transact again: this mutex is not
    // recursive.
    std::lock_guard lock(mutex_);
    // Takes the write lock at the start, so work that reads first cannot fail later when it turns
    // to writing.
    conn_->run("BEGIN IMMEDIATE", {});
    try {
      work(*conn_);
      conn_->run("COMMIT", {});
    } catch (...) {
      // Run without a check: SQLite may already have rolled back, and a second error must not
      // replace the one being rethrown.
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  std::mutex mutex_;
  sql::Connection db_;
  std::unique_ptr<SqliteConnection> conn_;  // after db_: its statements go before the handle closes
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& file) { return std::make_unique<SqliteDatabase>(file); }

}  // namespace hp::services
