/*
 * Picks the database backend from the target's prefix and reads single numbers out of results.
 */
#include "server/database.h"

namespace hp::services {

const char* kindName(Database::Kind kind) { return kind == Database::Kind::Sqlite ? "sqlite" : "postgresql"; }

std::unique_ptr<Database> openDatabase(const std::string& target, int connections) {
  for (const char* scheme : {"postgresql://", "postgres://"})
    if (target.rfind(scheme, 0) == 0) return openPostgresql(target, connections);
  return openSqlite(target);
}

std::int64_t firstNumber(const Rows& rows, std::int64_t fallback) {
  // Tested from the outside in, so no missing row or column is ever indexed.
  if (rows.empty() || rows[0].empty() || !rows[0][0]) return fallback;
  return std::stoll(*rows[0][0]);
}

}  // namespace hp::services
