#pragma once
// The service's HTTP/JSON API (docs/services.md): sign-in, achievements, scores, submissions and
// leaderboards, each request checked before it reaches the store, every refusal a JSON error.
#include <httplib.h>

#include <string>

#include "server/catalog.h"
#include "server/rate_limit.h"
#include "server/store.h"
#include "server/workers.h"

namespace hp::services {

inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;  // [Limit: > a long game's replay] after decoding
inline constexpr std::size_t kMaxBodyBytes = 512 * 1024;    // [Limit: > the base64 of the largest replay]

struct ApiContext {
  Store& store;
  const ServiceCatalog& catalog;
  Workers& workers;
  RateLimit& rateLimit;
  std::string database;  // "sqlite" or "postgresql"
  std::string build;     // the build id of the game binary it verifies with
};

// Routes every request of the API (and a JSON error for any other) to `server`.
void mountApi(httplib::Server& server, ApiContext& context);

}  // namespace hp::services
