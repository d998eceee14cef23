#pragma once
// Which pairs of colliders touch, and the enter / stay / exit calls that follow. Each pair remembers
// which of its sides has heard its enter, so an exit goes to exactly those sides, once, whatever the
// handlers do meanwhile (disable, deactivate, destroy). Pairs are keyed and delivered by collider ids.
#include <cstdint>
#include <map>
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
  };

  // Takes this step's touches (any order, repeats allowed) and delivers the calls they mean.
  void update(std::vector<Touch>& touches);
  // The collider has left the world: its pairs end now.
  void endAll(const Collider& c);
  std::size_t size() const { return pairs_.size(); }

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // lower id first
  struct Pair {
    Collider* a = nullptr;  // the lower id
    Collider* b = nullptr;
    bool trigger = false;
    bool toldA = false;  // a's object has heard the enter
    bool toldB = false;
    bool seen = false;                   // touching in the current step
    std::vector<ContactPoint> contacts;  // normals towards a
  };
  static Vec3 velocityOf(const Collider& c);
  static Collision collisionFor(Collider& self, Collider& other, const std::vector<ContactPoint>& contacts, float sign);
  void enter(const Key& key);
  void stay(const Key& key);
  void exit(const Pair& pair);

  std::map<Key, Pair> pairs_;
  std::vector<Key> keys_;  // reused every step
};

}  // namespace hp
