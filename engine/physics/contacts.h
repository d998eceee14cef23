#pragma once
// Which pairs of colliders touch, and the enter / stay / exit calls that follow. Each pair remembers
// which of its sides has heard its enter, so an exit goes to exactly those sides, once, whatever the
// handlers do meanwhile (disable, deactivate, destroy). Pairs are keyed and delivered by collider ids.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/collision.h"

namespace hp {

class Collider;

class ContactTracker {
 public:
  // One point where two colliders touch this step.
  struct Touch {
    Collider* a;
    Collider* b;
    bool trigger;
    ContactPoint point;  // normal from b towards a
    std::pair<std::uint64_t, std::uint64_t> key{};  // the pair's ids, lower first: set by update
  };

  // Takes this step's touches (any order, repeats allowed) and delivers the calls they mean.
  void update(std::vector<Touch>& touches);
  // The collider has left the world: its pairs end now.
  void endAll(const Collider& c);
  std::size_t size() const { return live_; }

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // lower id first
  struct Pair {
    Key key;
    Collider* a = nullptr;  // the lower id
    Collider* b = nullptr;
    bool trigger = false;
    bool toldA = false;  // a's object has heard the enter
    bool toldB = false;
    bool seen = false;                   // touching in the current step
    bool ended = false;                  // its exit has gone out; dropped at the next update
    std::vector<ContactPoint> contacts;  // normals towards a
  };
  static Vec3 velocityOf(const Collider& c);
  static Collision collisionFor(Collider& self, Collider& other, const std::vector<ContactPoint>& contacts, float sign);
  // Puts the touches' indices in order_ by key.
  void sortByKey(const std::vector<Touch>& touches);
  // Builds this step's pairs from the last step's and the touches in order_, in key order.
  void merge(const std::vector<Touch>& touches);
  void enter(std::size_t index);
  void stay(std::size_t index);
  // Marks the pair ended and tells its sides; handlers find it ended, not gone.
  void end(std::size_t index);
  void exit(const Pair& pair);

  // Sorted by key. Handlers may end pairs while the calls go out (by disabling or destroying), but
  // nothing adds one then, so indices hold until the next update drops the ended ones.
  std::vector<Pair> pairs_;
  std::vector<Pair> merged_;  // reused every step
  std::vector<std::uint32_t> order_, spare_;  // this step's touches by key, and room for sorting them
  std::size_t live_ = 0;      // pairs not ended
};

}  // namespace hp
