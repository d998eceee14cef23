#pragma once
// A bounded pool of threads that take queued submissions from the database, verify each with the
// game and settle it. Several service processes on one PostgreSQL database each run their own pool.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "server/catalog.h"
#include "server/store.h"
#include "server/verifier.h"

namespace hp::services {

class Workers {
 public:
  Workers(Store& store, const Verifier& verifier, const ServiceCatalog& catalog, std::string build, int count);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // A submission was queued: an idle worker looks at once rather than at its next poll.
  void wake();

 private:
  void work();
  // Verifies and settles one queued submission; false when there was none.
  bool settleNext();
  // Waits for a wake, the stop or the time; false once stopping.
  bool rest(std::chrono::milliseconds d);

  Store& store_;
  const Verifier& verifier_;
  const ServiceCatalog& catalog_;
  std::string build_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace hp::services
