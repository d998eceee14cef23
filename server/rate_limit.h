#pragma once
// Requests per caller as token buckets: `burst` at once, then `perSecond` on average. Callers are
// keyed by player id once signed in, else by address.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace hp::services {

class RateLimit {
 public:
  RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // Takes one token from the caller's bucket; false when it is empty.
  bool allow(const std::string& caller);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  static constexpr std::size_t kMaxCallers = 100000;  // [Limit: > 0] past this, full buckets are forgotten

  double perSecond_, burst_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace hp::services
