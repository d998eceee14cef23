#pragma once
// The service's tables, built up by numbered migrations applied in order at start.
#include "server/database.h"

namespace hp::services {

// The newest schema this service knows.
int latestSchemaVersion();

// Brings the database up to the latest schema, each migration in the same transaction as its mark in
// `schema_version`, so a crash leaves either the old schema or the new one. Returns the version found
// before. Throws DatabaseError (one line) for a database newer than this service.
int migrate(Database& db);

}  // namespace hp::services
