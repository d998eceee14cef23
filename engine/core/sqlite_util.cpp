#include "engine/core/sqlite_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/file_aside.h"
#include "engine/core/log.h"
#include "engine/core/wal_check.h"

namespace hp::sql {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

// SQLite would tidy away a -wal or -shm left beside something that is not a database, and those
// belong with it when it is moved aside: so the header is checked before SQLite sees the file. An
// empty file is a new store, unless a log lies beside it: SQLite deletes the log of an empty file
// unread, and with it every commit it holds.
void checkHeader(const fs::path& file) {
  static constexpr std::string_view kMagic("SQLite format 3\0", 16);
  std::error_code ec;
  if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) unreadable("not a regular file");
  if (fs::file_size(file, ec) == 0 && !ec) {
    if (std::uintmax_t wal = fs::file_size(file.string() + "-wal", ec); !ec && wal > 0)
      unreadable("empty, while its write-ahead log holds " + std::to_string(wal) + " bytes");
    return;
  }
  if (ec) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DbError{std::string("cannot read it: ") + std::strerror(errno)};
  std::string head(kMagic.size(), '\0');
  in.read(head.data(), std::streamsize(head.size()));
  if (head != kMagic) unreadable("not an SQLite database");
}

// A -wal or -shm that is not a plain file (a directory, say) leaves the store readable but unable
// to commit; it is not ours to move, so the store is not opened.
void checkCompanions(const fs::path& file) {
  for (const char* suffix : kCompanions) {
    fs::path p = file.string() + suffix;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec)) && !fs::is_regular_file(p, ec))
      throw DbError{p.string() + " is not a regular file"};
  }
}

// Keeps the bytes of a log that SQLite would read only in part: SQLite deletes it at the next clean
// close, and with it whatever someone might still recover from it.
void keepUnreadLog(const fs::path& file, const std::string& what) {
  std::string loss = walLoss(file);
  if (loss.empty()) return;
  fs::path wal = file.string() + "-wal";
  std::string head = what + " file " + file.string() + ": its write-ahead log " + wal.string() + " " + loss;
  std::error_code ec;
  if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0) {
    log::warning(head + "; the changes it held are lost");
    return;
  }
  std::string error;
  std::string copy = copyAside(wal, error);
  if (copy.empty()) throw DbError{error};
  log::warning(head + ": kept a copy as " + copy + "; the changes SQLite cannot read from it are lost");
}

// SQLite's verdict on a damaged file runs over several lines ("*** in database main ***\nPage 2: ...")
// and quotes what it found there: one line for the log, of a sane length.
std::string oneLine(const std::string& verdict) {
  std::string joined;
  for (std::size_t from = 0; from <= verdict.size();) {
    std::size_t end = std::min(verdict.find('\n', from), verdict.size());
    if (end > from) joined += (joined.empty() ? "" : "; ") + verdict.substr(from, end - from);
    from = end + 1;
  }
  return outsideText(joined);
}

}  // namespace

void unreadable(std::string why) { throw DbError{std::move(why), true}; }

void check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  int primary = rc & 0xff;
  throw DbError{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT};
}

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr));
  return Statement(s);
}

std::string_view columnText(sqlite3_stmt* row, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
  if (!text) return {};
  return {text, std::size_t(sqlite3_column_bytes(row, col))};
}

std::string queryText(sqlite3* db, const char* sql) {
  Statement s = prepare(db, sql);
  int rc = sqlite3_step(s.get());
  check(db, rc);
  return rc == SQLITE_ROW ? std::string(columnText(s.get(), 0)) : std::string();
}

std::string makeFolderFor(const fs::path& file) {
  std::error_code ec;
  if (fs::path dir = file.parent_path(); !dir.empty() && !fs::create_directories(dir, ec) && ec)
    return "cannot create " + dir.string() + ": " + ec.message();
  return "";
}

std::string permissionProblem(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path p = file.string() + suffix;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) continue;
    int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno == EACCES || errno == EPERM) {
      return "may not read and write " + p.string() + " (" + std::strerror(errno) + ")";
    }
  }
  return {};
}

int openStore(Connection& conn, const fs::path& file, const std::string& what, int schemaVersion) {
  if (!file.empty()) {
    checkCompanions(file);
    if (std::string problem = permissionProblem(file); !problem.empty()) throw DbError{problem};
    checkHeader(file);
    keepUnreadLog(file, what);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.empty() ? ":memory:" : file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  conn.reset(db);
  check(db, rc);
  if (sqlite3_db_readonly(db, "main") == 1) throw DbError{"the file is read-only"};
  if (std::string verdict = queryText(db, "PRAGMA quick_check"); verdict != "ok") unreadable("damaged: " + oneLine(verdict));
  int version = std::stoi(queryText(db, "PRAGMA user_version"));
  if (version != 0 && version != schemaVersion) unreadable("unknown schema version " + std::to_string(version));
  if (version == 0 && queryText(db, "SELECT count(*) FROM sqlite_master") != "0")
    unreadable("a database of some other program");
  return version;
}

void prepareStore(sqlite3* db, const std::string& schema, int schemaVersion, int version) {
  const char* name = sqlite3_db_filename(db, "main");
  if (name && *name && queryText(db, "PRAGMA journal_mode = WAL") != "wal")
    throw DbError{"cannot switch the file to WAL mode"};
  check(db, sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr));
  std::string first = "BEGIN IMMEDIATE;" + (version == 0 ? schema : std::string()) +
                      "PRAGMA user_version = " + std::to_string(schemaVersion) + ";COMMIT;";
  if (sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
  std::string why = sqlite3_errmsg(db);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  throw DbError{"it refuses every commit (" + why + ")"};
}

}  // namespace hp::sql
