#pragma once
// The one small interface the service keeps its data behind: SQL with numbered parameters ($1, $2…)
// run inside a transaction, on SQLite (one file, one process) or PostgreSQL (several processes share
// it). Values only ever travel as parameters, never inside the SQL text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace hp::services {

using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Params = std::vector<Value>;
// Columns as text; nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// A database error, with one line to say what went wrong.
struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one statement (prepared once per connection and kept) and returns its rows.
  virtual Rows run(const std::string& sql, const Params& params = {}) = 0;
};

class Database {
 public:
  enum class Kind { Sqlite, Postgresql };
  virtual ~Database() = default;
  virtual Kind kind() const = 0;
  // Runs `work` inside one transaction on a connection of its own; rolls back and rethrows when it
  // throws, commits otherwise.
  virtual void transact(const std::function<void(Connection&)>& work) = 0;
};

const char* kindName(Database::Kind kind);

// "postgresql://…" (or "postgres://…") opens PostgreSQL with up to `connections` connections;
// anything else is the path of an SQLite file. Throws DatabaseError with one line.
std::unique_ptr<Database> openDatabase(const std::string& target, int connections);

std::unique_ptr<Database> openSqlite(const std::string& file);
std::unique_ptr<Database> openPostgresql(const std::string& url, int connections);

// The first column of the first row as a number; `fallback` when there is none or it is NULL.
std::int64_t firstNumber(const Rows& rows, std::int64_t fallback);

}  // namespace hp::services
