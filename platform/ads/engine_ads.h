#pragma once
// A simulated ads service of the engine: initialised with a game id, it serves interstitial and
// rewarded ads by placement name and answers through listener interfaces. Answers come on later
// frames; a network that is down fails an initialisation or a load inside the call. A listener
// that goes away first calls forget(), after which nothing more is delivered to it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_networks.h"

namespace hp::ads::engine_ads {

inline constexpr const char* kNetworkName = "engine ads";

enum class InitializationError { Unknown, InternalError, InvalidArgument };
enum class LoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill };
enum class ShowError { Unknown, NotInitialized, NotReady, VideoPlayerError, AlreadyShowing };
enum class ShowCompletionState { Skipped, Completed, Error };  // Error: it broke off part way

// The error kinds by name, as the logs write them ("NO_FILL").
const char* errorName(InitializationError e);
const char* errorName(LoadError e);
const char* errorName(ShowError e);

class InitializationListener {
 public:
  virtual ~InitializationListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
 public:
  virtual ~LoadListener() = default;
  virtual void onAdsAdLoaded(const std::string& placementId) = 0;
  virtual void onAdsFailedToLoad(const std::string& placementId, LoadError error, const std::string& message) = 0;
};

class ShowListener {
 public:
  virtual ~ShowListener() = default;
  virtual void onAdsShowFailure(const std::string& placementId, ShowError error, const std::string& message) = 0;
  virtual void onAdsShowStart(const std::string& placementId) = 0;
  virtual void onAdsShowClick(const std::string& placementId) = 0;
  virtual void onAdsShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

// The placements this game has. A rewarded placement's name starts with "Rewarded".
inline const char* const kPlacements[] = {"Interstitial_Android", "Rewarded_Android", "Interstitial_iOS",
                                          "Rewarded_iOS"};

class Service {
 public:
  explicit Service(AdNetworks& hub);
  static Service& get() { return AdNetworks::current().network<Service>(); }

  // The game id is a string of digits; any other fails the initialisation.
  void initialize(const std::string& gameId, bool testMode, InitializationListener* listener);
  bool isInitialized() const { return initialised_; }
  void load(const std::string& placementId, LoadListener* listener);
  void show(const std::string& placementId, ShowListener* listener);
  // Drops every answer still due to the object at `listener` (its most-derived address).
  void forget(const void* listener);

 private:
  struct Placement {
    bool loading = false;
    bool ready = false;
  };
  // A flag that turns false when the listener is forgotten; answers check it.
  std::shared_ptr<bool> life(const void* listener);
  void answerInit(bool failed, std::shared_ptr<bool> alive, InitializationListener* listener);

  AdNetworks& hub_;
  Dice dice_;
  bool initialised_ = false;
  std::map<std::string, Placement> placements_;
  std::map<const void*, std::shared_ptr<bool>> lives_;
};

// The service of the engine of this run, under the names its callers know.
struct Advertisement {
  static void initialize(const std::string& gameId, bool testMode, InitializationListener* l) {
    Service::get().initialize(gameId, testMode, l);
  }
  static bool isInitialized() { return Service::get().isInitialized(); }
  static void load(const std::string& placementId, LoadListener* l) { Service::get().load(placementId, l); }
  static void show(const std::string& placementId, ShowListener* l) { Service::get().show(placementId, l); }
  static void forget(const void* listener) { Service::get().forget(listener); }
};

}  // namespace hp::ads::engine_ads
