#pragma once
// The simulated ad networks of one engine. Their answers come on later frames, in unscaled time, the
// way real SDKs call back onto the main thread: this system's frame hook delivers them after the
// updates and ends full-screen ads whose time is up. Configure it before the first ad call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "platform/ads/ad_stage.h"
#include "platform/ads/fill_profile.h"

namespace hp::ads {

class AdNetworks;

// One network's draws from its profile, on its own generator, so one network's calls never shift
// another's outcomes. The profile is read at each draw: a run may take a network down and up again.
class Dice {
 public:
  Dice(const AdNetworks& hub, std::string network);
  bool fills(bool rewarded);
  bool videosOnAsk() const { return profile().videosOnAsk; }
  bool holdsUnfilled() const { return profile().holdsUnfilled; }
  bool failsAtOnce();  // a failed load answered inside the call
  bool showFails();
  bool initFails();
  bool rewardTwice();
  bool rewardAfterClose();
  bool coin();  // one chance in two
  double latency();

 private:
  bool chance(double rate);
  const FillProfile& profile() const;
  const AdNetworks& hub_;
  std::string network_;
  Random rng_;
};

class AdNetworks : public System {
 public:
  explicit AdNetworks(Engine& engine) : engine_(engine) {}
  // The networks of the engine of this run.
  static AdNetworks& current() { return Engine::current()->system<AdNetworks>(); }

  // Fill profiles may change at any time; the seed counts for networks first used after it is set.
  void configure(NetworkSettings settings) { settings_ = std::move(settings); }
  const NetworkSettings& settings() const { return settings_; }
  AdStage& stage() { return stage_; }
  double now() const { return engine_.time().unscaledTime; }

  // Runs `fn` on a later frame, once `seconds` of unscaled time have passed.
  void later(double seconds, std::function<void()> fn);
  using LoadAnswer = std::function<void(bool filled, bool atOnce)>;
  // Decides one load with `dice` and answers `answer(filled, atOnce)`: a network that is down says
  // so inside this call (atOnce); every other answer comes on a later frame, after the latency. A
  // rewarded video that a profile gives only on the player's asking waits until videos are offered;
  // `withdraw` takes it back (as a failed load of the network's own) when the offer ends unshown.
  void decideLoad(Dice& dice, bool rewarded, LoadAnswer answer, std::function<void()> withdraw = {});
  std::size_t pendingCount() const { return pending_.size(); }

  // The player is where rewarded videos are offered (the coin shop is open), or has left it.
  void offerVideos(bool offered);
  bool videosOffered() const { return videosOffered_; }

  // A network's state, made on first use as T(AdNetworks&).
  template <class T>
  T& network() {
    auto& slot = networks_[typeid(T)];
    if (!slot) slot = std::shared_ptr<void>(std::make_shared<T>(*this));
    return *static_cast<T*>(slot.get());
  }

  void afterUpdate(float dt) override;

 private:
  struct Pending {
    double due;
    std::int64_t frame;  // the frame that asked: the answer comes in a later one
    std::uint64_t order;
    std::function<void()> fn;
  };

  Engine& engine_;
  NetworkSettings settings_;
  AdStage stage_;
  std::vector<Pending> pending_;
  struct Asked {
    Dice* dice;
    LoadAnswer answer;
    std::function<void()> withdraw;
  };
  std::vector<Asked> waitingForOffer_;           // rewarded loads to decide once videos are offered
  std::vector<std::function<void()>> offered_;  // takes back each video filled during this offer
  bool videosOffered_ = false;
  std::uint64_t nextOrder_ = 0;
  std::map<std::type_index, std::shared_ptr<void>> networks_;
};

}  // namespace hp::ads
