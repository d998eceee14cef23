#include "engine/core/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/core/file_aside.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_util.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

using namespace hp::sql;

constexpr int kSchemaVersion = 1;
constexpr const char* kTypeNames[] = {"int", "float", "string"};  // indexed by Value::index()
constexpr const char* kTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL) WITHOUT ROWID;";

// Runs a statement that takes no rows back, leaving it ready to run again.
void run(sqlite3* db, sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  check(db, rc);
}


void bindText(sqlite3_stmt* s, int col, std::string_view text) {
  sqlite3_bind_text64(s, col, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Floats go in as their bit pattern, so every value (negative zero, NaN payloads) reads back exactly.
void bindValue(sqlite3_stmt* s, int col, const Prefs::Value& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) sqlite3_bind_int(s, col, *i);
  if (auto* f = std::get_if<float>(&v)) sqlite3_bind_int64(s, col, std::bit_cast<std::uint32_t>(*f));
  if (auto* str = std::get_if<std::string>(&v)) bindText(s, col, *str);
}

Prefs::Value decodeValue(sqlite3_stmt* row) {
  std::string_view type = columnText(row, 1);
  int storage = sqlite3_column_type(row, 2);
  if (type == "string" && storage == SQLITE_TEXT) return std::string(columnText(row, 2));
  if (storage == SQLITE_INTEGER) {
    std::int64_t n = sqlite3_column_int64(row, 2);
    if (type == "int" && n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
      return std::int32_t(n);
    if (type == "float" && n >= 0 && n <= std::numeric_limits<std::uint32_t>::max())
      return std::bit_cast<float>(std::uint32_t(n));
  }
  unreadable("bad " + std::string(type) + " value under key \"" + std::string(columnText(row, 0)) + "\"");
}

bool sameValue(const Prefs::Value& a, const Prefs::Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

// Looks at the file without writing to it, so what gets moved aside is exactly what was found.
// Returns the schema version: 0 for a fresh (or zero-length) file, which is also what a crash before
// the first commit leaves behind, or kSchemaVersion.
int inspect(sqlite3* db) {
  if (sqlite3_db_readonly(db, "main") == 1) throw DbError{"the file is read-only"};
  if (std::string verdict = queryText(db, "PRAGMA quick_check"); verdict != "ok") unreadable("damaged: " + verdict);
  int version = std::stoi(queryText(db, "PRAGMA user_version"));
  if (version != 0 && version != kSchemaVersion) unreadable("unknown schema version " + std::to_string(version));
  if (version == 0 && queryText(db, "SELECT count(*) FROM sqlite_master") != "0")
    unreadable("a database of some other program");
  return version;
}

void configure(sqlite3* db, int version) {
  if (queryText(db, "PRAGMA journal_mode = WAL") != "wal") throw DbError{"cannot switch the file to WAL mode"};
  check(db, sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr));
  if (version != 0) return;
  std::string schema = std::string("BEGIN IMMEDIATE;") + kTable + "PRAGMA user_version = " +
                       std::to_string(kSchemaVersion) + ";COMMIT;";
  check(db, sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr));
}

// An exclusive advisory lock on <file>.lock for as long as the store is open, so a second copy of the
// game cannot interleave its commits with ours or move our file aside.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Empty when taken, else the reason in one line.
  std::string take(const fs::path& file) {
    std::string path = file.string() + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return "cannot open " + path + ": " + std::strerror(errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) return "another Hall Pass is already using " + fs::absolute(file).parent_path().string();
    return "cannot lock " + path + ": " + std::strerror(err);
  }

 private:
  int fd_ = -1;
};

}  // namespace

struct Prefs::Db {
  FileLock lock;  // declared first: released after the connection is closed
  Connection conn;
  Statement begin, put, drop, dropAll, commit;

  // Opens the file, checks it is ours and reads every value. Throws DbError.
  void attach(const fs::path& file, std::map<std::string, Value, std::less<>>& values) {
    std::error_code ec;
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) unreadable("not a regular file");
    if (!looksLikeSqlite(file)) unreadable("not an SQLite database");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    conn.reset(raw);
    check(raw, rc);
    int version = inspect(raw);
    if (version == kSchemaVersion) load(values);  // before configure(), which writes to the file
    configure(raw, version);
    begin = prepare(raw, "BEGIN IMMEDIATE");
    put = prepare(raw, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)");
    drop = prepare(raw, "DELETE FROM settings WHERE key = ?1");
    dropAll = prepare(raw, "DELETE FROM settings");
    commit = prepare(raw, "COMMIT");
  }

  void detach() {
    begin.reset(), put.reset(), drop.reset(), dropAll.reset(), commit.reset();
    conn.reset();
  }

  void load(std::map<std::string, Value, std::less<>>& values) {
    Statement rows;
    try {
      rows = prepare(conn.get(), "SELECT key, type, value FROM settings");
    } catch (const DbError& e) {  // inspect() has read the schema: this is a file of another layout
      unreadable(e.what);
    }
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW)
      values.emplace(columnText(rows.get(), 0), decodeValue(rows.get()));
    check(conn.get(), rc);
  }

  // Every pending change in one transaction; on failure nothing of it reaches the file.
  void write(const Prefs& p) {
    sqlite3* db = conn.get();
    run(db, begin.get());
    try {
      if (p.clearAll_) run(db, dropAll.get());
      for (const auto& [key, present] : p.changed_) {
        if (present) {
          const Value& v = p.values_.find(key)->second;
          bindText(put.get(), 1, key);
          bindText(put.get(), 2, kTypeNames[v.index()]);
          bindValue(put.get(), 3, v);
          run(db, put.get());
        } else {
          bindText(drop.get(), 1, key);
          run(db, drop.get());
        }
      }
      run(db, commit.get());
    } catch (const DbError&) {
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
};

Prefs::Prefs() = default;
Prefs::~Prefs() = default;

Prefs::OpenResult Prefs::open(const fs::path& file) {
  std::error_code ec;
  if (fs::path dir = file.parent_path(); !dir.empty() && !fs::create_directories(dir, ec) && ec)
    return {nullptr, "cannot create " + dir.string() + ": " + ec.message()};
  std::unique_ptr<Prefs> p(new Prefs);
  p->file_ = file;
  p->db_ = std::make_unique<Db>();
  if (std::string err = p->db_->lock.take(file); !err.empty()) return {nullptr, err};
  try {
    try {
      p->db_->attach(file, p->values_);
    } catch (const DbError& e) {
      if (!e.unreadable) throw;
      p->db_->detach();
      p->values_.clear();
      std::string moveError;
      std::string moved = moveAside(file, moveError);
      if (moved.empty()) throw DbError{moveError};
      log::warning("settings file " + file.string() + " is unreadable (" + e.what + "): moved it to " + moved +
                   " and started with empty settings");
      p->db_->attach(file, p->values_);
    }
  } catch (const DbError& e) {
    return {nullptr, "cannot open settings file " + file.string() + ": " + e.what};
  }
  return {std::move(p), {}};
}

std::unique_ptr<Prefs> Prefs::inMemory() { return std::unique_ptr<Prefs>(new Prefs); }

namespace {
template <class T>
T read(const std::map<std::string, Prefs::Value, std::less<>>& values, std::string_view key, T def) {
  auto it = values.find(key);
  if (it == values.end()) return def;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : def;
}
}  // namespace

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) const { return read(values_, key, def); }
float Prefs::getFloat(std::string_view key, float def) const { return read(values_, key, def); }
std::string Prefs::getString(std::string_view key, std::string_view def) const {
  return read(values_, key, std::string(def));
}

void Prefs::setInt(std::string_view key, std::int32_t v) { set(key, v); }
void Prefs::setFloat(std::string_view key, float v) { set(key, v); }
void Prefs::setString(std::string_view key, std::string_view v) { set(key, std::string(v)); }
bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Writing what is already there changes nothing, so a game that sets its options every frame does
// not cost a commit every frame.
void Prefs::set(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(key, std::move(v));
  } else {
    if (sameValue(it->second, v)) return;
    it->second = std::move(v);
  }
  mark(key, true);
}

void Prefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  mark(key, false);
}

void Prefs::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  changed_.clear();
  clearAll_ = true;
  dirty_ = true;
}

void Prefs::mark(std::string_view key, bool present) {
  changed_.insert_or_assign(std::string(key), present);
  dirty_ = true;
}

bool Prefs::save() {
  if (!dirty_) return true;
  if (db_) {
    try {
      db_->write(*this);
    } catch (const DbError& e) {
      noteFailure(e.what);
      return false;
    }
  }
  if (failures_ > 0) log::info("settings saved to " + file_.string() + " again");
  failures_ = 0;
  retryAt_ = {};
  clearPending();
  ++commits_;
  return true;
}

void Prefs::commitIfDirty() {
  if (dirty_ && std::chrono::steady_clock::now() >= retryAt_) save();
}

void Prefs::clearPending() {
  changed_.clear();
  clearAll_ = false;
  dirty_ = false;
}

void Prefs::noteFailure(const std::string& why) {
  ++failures_;
  auto wait = std::min(std::chrono::seconds(1 << std::min(failures_ - 1, 6)), std::chrono::seconds(60));
  retryAt_ = std::chrono::steady_clock::now() + wait;
  log::error("cannot save settings to " + file_.string() + ": " + why + " (changes kept, next try in " +
             std::to_string(wait.count()) + " s)");
}

}  // namespace hp
