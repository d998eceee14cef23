/*
 * Grants or refuses each request from per-caller token buckets kept in one map under one lock,
 * refilled from elapsed time whenever they are touched.
 */
#include "server/rate_limit.h"

#include <algorithm>

namespace hp::services {

bool RateLimit::allow(const std::string& caller) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  auto refill = [&](Bucket& b) {
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
    b.at = now;
  };
  // A full bucket acts like a new one, so erasing it changes nothing for its caller.
  if (buckets_.size() >= kMaxCallers) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second);
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(caller, Bucket{burst_, now});
  refill(it->second);
  if (it->second.tokens < 1) return false;
  it->second.tokens -= 1;
  return true;
}

}  // namespace hp::services
