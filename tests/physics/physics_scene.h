#pragma once
// Small builders for physics tests: real engine, real objects, real components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

// Records every contact call its object hears as "<object>.<call>(<other's tag>)"; a call heard while
// the object is already destroyed gets a trailing "!dead" so tests can rule it out.
class ContactLog : public Component {
 public:
  explicit ContactLog(std::vector<std::string>& out, bool stays = false) : out_(out), stays_(stays) {}
  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerStay(Collider& other) override {
    if (stays_) note("stay", other);
  }
  void onTriggerExit(Collider& other) override { note("exit", other); }
  void onCollisionEnter(const Collision& c) override {
    note("hit", *c.collider);
    lastEnter = c;
  }
  void onCollisionExit(const Collision& c) override { note("leave", *c.collider); }
  std::function<void(Collider& other)> onEnter;  // runs after the enter is noted
  Collision lastEnter;

 private:
  void note(const char* what, Collider& other) {
    out_.push_back(gameObject().name() + "." + what + "(" + other.gameObject().tag() + ")" +
                   (gameObject().destroyed() ? "!dead" : ""));
    if (onEnter && std::string(what) == "enter") onEnter(other);
  }
  std::vector<std::string>& out_;
  bool stays_;
};

inline GameObject& object(Engine& e, const std::string& name, Vec3 position, const std::string& tag = "Untagged") {
  GameObject& g = e.createObject(name);
  g.setTag(tag);
  g.transform().setPosition(position);
  return g;
}

inline BoxCollider& addBox(GameObject& g, Vec3 size, bool trigger = false) {
  auto& b = g.addComponent<BoxCollider>();
  b.setSize(size);
  b.setTrigger(trigger);
  return b;
}

inline Rigidbody& addBody(GameObject& g, bool kinematic, bool gravity = false) {
  auto& rb = g.addComponent<Rigidbody>();
  rb.setKinematic(kinematic);
  rb.setUseGravity(gravity);
  return rb;
}

inline PhysicsWorld& physics(Engine& e) { return e.system<PhysicsWorld>(); }

// One frame of exactly one fixed step at the default 50 Hz.
inline void step(Engine& e, int n = 1) { run(e, n, e.time().fixedDeltaTime); }

}  // namespace hp::test
