#include "engine/physics/contacts.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace hp {

namespace {

// Calls fn on every live component of the collider's object; stops if the object is destroyed. Nothing
// while a whole scene goes: its handlers would act on a half-dismantled scene.
template <class Fn>
void tell(Collider& self, Fn&& fn) {
  GameObject& g = self.gameObject();
  if (g.engine().tearingDown()) return;
  const auto& components = g.components();
  const std::size_t n = components.size();  // components added by a handler hear from the next call
  for (std::size_t i = 0; i < n && !g.destroyed(); ++i)
    if (!components[i]->destroyed()) fn(*components[i]);
}

}  // namespace

Vec3 ContactTracker::velocityOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? rb->contactVelocity_ : Vec3{0};
}

// The collision as `self` sees it; `sign` turns the stored normals (towards a) towards self.
Collision ContactTracker::collisionFor(Collider& self, Collider& other, const std::vector<ContactPoint>& contacts,
                                       float sign) {
  Collision c;
  c.collider = &other;
  c.rigidbody = other.attachedRigidbody();
  c.gameObject = &other.gameObject();
  c.relativeVelocity = velocityOf(self) - velocityOf(other);
  c.contacts.reserve(contacts.size());
  for (const ContactPoint& p : contacts) c.contacts.push_back({p.point, p.normal * sign, p.separation});
  return c;
}

void ContactTracker::update(std::vector<Touch>& touches) {
  for (Touch& t : touches) {
    if (t.a->id() > t.b->id()) {
      std::swap(t.a, t.b);
      t.point.normal = -t.point.normal;
    }
    t.key = {t.a->id(), t.b->id()};
  }
  sortByKey(touches);
  merge(touches);
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const Pair& p = pairs_[i];
    if (p.ended) continue;
    if (!p.seen) {
      end(i);
    } else if (!p.toldA || !p.toldB) {
      enter(i);
    } else if (p.trigger) {
      stay(i);
    }
  }
}

// By key, a pair's touches in the order they came. Many touches go through a radix sort over the
// bytes in which the ids differ, low bytes first and each pass stable: a comparison sort spent most of
// its time on branches it could not guess. A few are not worth the passes' counting.
void ContactTracker::sortByKey(const std::vector<Touch>& touches) {
  order_.resize(touches.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  const auto byKey = [&](std::uint32_t x, std::uint32_t y) {
    return touches[x].key != touches[y].key ? touches[x].key < touches[y].key : x < y;
  };
  if (touches.size() < 256) return std::sort(order_.begin(), order_.end(), byKey);
  std::uint64_t differ = 0;
  for (const Touch& t : touches) differ |= (t.key.first ^ touches[0].key.first) | (t.key.second ^ touches[0].key.first);
  int bytes = 0;
  while (bytes < 8 && differ >> (8 * bytes)) ++bytes;
  spare_.resize(touches.size());
  for (int pass = 0; pass < 2 * bytes; ++pass) {
    const int shift = 8 * (pass % bytes);
    const auto digit = [&](std::uint32_t i) {
      const Key& k = touches[i].key;
      return ((pass < bytes ? k.second : k.first) >> shift) & 0xFF;
    };
    std::array<std::uint32_t, 257> start{};
    for (std::uint32_t i : order_) ++start[digit(i) + 1];
    for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
    for (std::uint32_t i : order_) spare_[start[digit(i)]++] = i;
    std::swap(order_, spare_);
  }
}

void ContactTracker::merge(const std::vector<Touch>& touches) {
  merged_.clear();
  auto old = pairs_.begin();
  const auto keepOld = [&] {
    if (!old->ended) merged_.push_back(std::move(*old)), merged_.back().seen = false;
    ++old;
  };
  for (std::size_t i = 0; i < order_.size();) {
    const Touch& t = touches[order_[i]];
    while (old != pairs_.end() && old->key < t.key) keepOld();
    if (old != pairs_.end() && old->key == t.key && !old->ended) {
      merged_.push_back(std::move(*old++));
    } else {
      if (old != pairs_.end() && old->key == t.key) ++old;
      Pair& fresh = merged_.emplace_back();
      fresh.key = t.key, fresh.a = t.a, fresh.b = t.b, fresh.trigger = t.trigger;
    }
    Pair& p = merged_.back();
    p.seen = true;
    p.contacts.clear();
    for (; i < order_.size() && touches[order_[i]].key == t.key; ++i)
      if (!p.trigger) p.contacts.push_back(touches[order_[i]].point);
  }
  while (old != pairs_.end()) keepOld();
  std::swap(pairs_, merged_);
  live_ = pairs_.size();
}

void ContactTracker::enter(std::size_t index) {
  for (int side = 0; side < 2; ++side) {
    Pair& p = pairs_[index];
    if (p.ended) return;  // a handler ended it; the exit went to the sides told so far
    bool& told = side == 0 ? p.toldA : p.toldB;
    if (told) continue;
    told = true;
    Collider& self = side == 0 ? *p.a : *p.b;
    Collider& other = side == 0 ? *p.b : *p.a;
    if (p.trigger) {
      tell(self, [&](Component& c) { c.onTriggerEnter(other); });
    } else {
      Collision col = collisionFor(self, other, p.contacts, side == 0 ? 1.0f : -1.0f);
      tell(self, [&](Component& c) { c.onCollisionEnter(col); });
    }
  }
}

void ContactTracker::stay(std::size_t index) {
  for (int side = 0; side < 2; ++side) {
    const Pair& p = pairs_[index];
    if (p.ended) return;
    Collider& self = side == 0 ? *p.a : *p.b;
    Collider& other = side == 0 ? *p.b : *p.a;
    tell(self, [&](Component& c) { c.onTriggerStay(other); });
  }
}

void ContactTracker::end(std::size_t index) {
  pairs_[index].ended = true;
  --live_;
  exit(pairs_[index]);
}

void ContactTracker::exit(const Pair& p) {
  const bool told[2] = {p.toldA, p.toldB};
  for (int side = 0; side < 2; ++side) {
    if (!told[side]) continue;
    Collider& self = side == 0 ? *p.a : *p.b;
    Collider& other = side == 0 ? *p.b : *p.a;
    if (p.trigger) {
      tell(self, [&](Component& c) { c.onTriggerExit(other); });
    } else {
      Collision col = collisionFor(self, other, {}, 1.0f);
      tell(self, [&](Component& c) { c.onCollisionExit(col); });
    }
  }
}

void ContactTracker::endAll(const Collider& c) {
  // All of them end before the first exit goes out, so the handlers see none of them still touching.
  std::vector<std::size_t> ended;
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (Pair& p = pairs_[i]; !p.ended && (p.a == &c || p.b == &c)) p.ended = true, ended.push_back(i);
  live_ -= ended.size();
  for (std::size_t i : ended) exit(pairs_[i]);
}

}  // namespace hp
