#include "engine/physics/contacts.h"

#include <algorithm>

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
  for (Touch& t : touches)
    if (t.a->id() > t.b->id()) {
      std::swap(t.a, t.b);
      t.point.normal = -t.point.normal;
    }
  // Not a stable sort, which allocates every step: the touches come in Bullet's order, which is the
  // same for the same world, so the result still replays.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
    return Key{x.a->id(), x.b->id()} < Key{y.a->id(), y.b->id()};
  });
  for (auto& [key, pair] : pairs_) pair.seen = false;
  for (std::size_t i = 0; i < touches.size();) {
    const Touch& t = touches[i];
    auto [it, fresh] = pairs_.try_emplace(Key{t.a->id(), t.b->id()});
    Pair& p = it->second;
    if (fresh) p.a = t.a, p.b = t.b, p.trigger = t.trigger;
    p.seen = true;
    p.contacts.clear();
    for (; i < touches.size() && touches[i].a == t.a && touches[i].b == t.b; ++i)
      if (!p.trigger) p.contacts.push_back(touches[i].point);
  }

  // Handlers may end any pair (by disabling or destroying): walk a copy of the keys, look each one up.
  keys_.clear();
  for (auto& [key, pair] : pairs_) keys_.push_back(key);
  for (const Key& key : keys_) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    Pair& p = it->second;
    if (!p.seen) {
      Pair ended = std::move(p);
      pairs_.erase(it);
      exit(ended);
    } else if (!p.toldA || !p.toldB) {
      enter(key);
    } else if (p.trigger) {
      stay(key);
    }
  }
}

void ContactTracker::enter(const Key& key) {
  for (int side = 0; side < 2; ++side) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;  // a handler ended it; the exit went to the sides told so far
    Pair& p = it->second;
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

void ContactTracker::stay(const Key& key) {
  for (int side = 0; side < 2; ++side) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;
    Collider& self = side == 0 ? *it->second.a : *it->second.b;
    Collider& other = side == 0 ? *it->second.b : *it->second.a;
    tell(self, [&](Component& c) { c.onTriggerStay(other); });
  }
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
  std::vector<Pair> ended;
  for (auto it = pairs_.begin(); it != pairs_.end();)
    if (it->second.a == &c || it->second.b == &c) {
      ended.push_back(std::move(it->second));
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  for (const Pair& p : ended) exit(p);
}

}  // namespace hp
