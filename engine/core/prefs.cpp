#include "engine/core/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/core/file_aside.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_util.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

using namespace hp::sql;

constexpr int kSchemaVersion = 1;
constexpr std::uint64_t kCheckpointEvery = 256;  // commits between two checkpoints
constexpr std::size_t kKeysNamedAtQuit = 8;      // a lost quit commit names this many keys, then counts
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
    if (err == EWOULDBLOCK) return "the settings in " + fs::absolute(file).parent_path().string() + " are open in another running copy; close that one first";
    return "cannot lock " + path + ": " + std::strerror(err);
  }

 private:
  int fd_ = -1;
};

// Copies the write-ahead log back into the database file on a thread of its own, so that little
// lives only in the log (a log lost or damaged in a crash then costs little) while no frame waits
// for the copy and its syncs. Passive: it takes no lock a commit needs, and what a commit holds up
// is left for the next round. It logs nothing (the log belongs to the main thread): a failed round
// loses nothing, the changes stay in the log.
class Checkpointer {
 public:
  explicit Checkpointer(fs::path file) : file_(std::move(file)) {}
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;
  ~Checkpointer() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void request() {
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
  }

 private:
  void run() {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    sqlite3_exec(raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return wanted_ || stop_; });
      if (stop_) return;
      wanted_ = false;
      // A round that met a commit in progress copies part of the log or nothing; a few more rounds,
      // a moment apart, finish the copy while no new request would come for hundreds of commits.
      for (int round = 0; round < kRounds && !stop_; ++round) {
        lock.unlock();
        const bool whole = copyLog(raw);
        lock.lock();
        if (whole) break;
        wake_.wait_for(lock, kRoundGap, [this] { return stop_; });
      }
    }
  }

  // One passive round; true when the file then holds the whole log.
  static bool copyLog(sqlite3* db) {
    int logFrames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    return rc == SQLITE_OK && copied >= logFrames;
  }

  static constexpr int kRounds = 20;
  static constexpr std::chrono::milliseconds kRoundGap{50};

  fs::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace

struct Prefs::Db {
  FileLock lock;  // declared first: released after the connection is closed
  Connection conn;
  Statement begin, put, drop, dropAll, commit;
  std::unique_ptr<Checkpointer> checkpointer;  // declared last: stops before the connection closes

  // Opens the file, checks it is ours and reads every value. Throws DbError.
  void attach(const fs::path& file, std::map<std::string, Value, std::less<>>& values) {
    int version = openStore(conn, file, "settings", kSchemaVersion);
    sqlite3* raw = conn.get();
    if (version == kSchemaVersion) load(values);  // before prepareStore(), which writes to the file
    prepareStore(raw, kTable, kSchemaVersion, version);
    begin = prepare(raw, "BEGIN IMMEDIATE");
    put = prepare(raw, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)");
    drop = prepare(raw, "DELETE FROM settings WHERE key = ?1");
    dropAll = prepare(raw, "DELETE FROM settings");
    commit = prepare(raw, "COMMIT");
    checkpointer = std::make_unique<Checkpointer>(file);
  }

  void detach() {
    checkpointer.reset();
    begin.reset(), put.reset(), drop.reset(), dropAll.reset(), commit.reset();
    conn.reset();
  }

  void load(std::map<std::string, Value, std::less<>>& values) {
    Statement rows;
    try {
      rows = prepare(conn.get(), "SELECT key, type, value FROM settings");
    } catch (const DbError& e) {  // openStore() has read the schema: this is a file of another layout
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
  if (std::string err = sql::makeFolderFor(file); !err.empty()) return {nullptr, err};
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

std::string Prefs::commitPending() {
  if (db_) {
    try {
      db_->write(*this);
    } catch (const DbError& e) {
      return e.what;
    }
  }
  if (failures_ > 0) log::info("settings saved to " + file_.string() + " again");
  failures_ = 0;
  retryAt_ = {};
  clearPending();
  if (++commits_ % kCheckpointEvery == 0) checkpoint();
  return {};
}

bool Prefs::save() {
  if (!dirty_) return true;
  std::string why = commitPending();
  if (!why.empty()) noteFailure(why);
  return why.empty();
}

bool Prefs::saveAtQuit() {
  if (!dirty_) return true;
  std::string why = commitPending();
  if (why.empty()) return true;
  log::error("settings not saved to " + file_.string() + " at quit (" + why + "), lost: " + describePending());
  return false;
}

void Prefs::checkpoint() {
  if (db_ && db_->checkpointer) db_->checkpointer->request();
}

std::string Prefs::describePending() const {
  std::string out = clearAll_ ? "the removal of every setting" : "";
  if (changed_.empty()) return out;
  out += (out.empty() ? "" : ", then ") + std::to_string(changed_.size()) + " changed key" +
         (changed_.size() == 1 ? "" : "s") + " (";
  std::size_t named = 0;
  for (const auto& entry : changed_) {
    if (named == kKeysNamedAtQuit) break;
    out += (named++ ? ", \"" : "\"") + entry.first + "\"";
  }
  if (changed_.size() > named) out += " and " + std::to_string(changed_.size() - named) + " more";
  return out + ")";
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
