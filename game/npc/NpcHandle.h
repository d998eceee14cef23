#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

// What an NPC's sensor holds of its NPC: the NPC's interface I, as long as the NPC lives.
template <class I>
class NpcHandle {
 public:
  // The first component of `g` that implements I; empty when there is none.
  static NpcHandle on(const hp::GameObject* g) {
    NpcHandle h;
    if (!g) return h;
    for (auto& c : g->components())
      if (auto* i = dynamic_cast<I*>(c.get()); i && !c->destroyed()) {
        h.owner_ = c.get();
        h.npc_ = i;
        break;
      }
    return h;
  }

  // The NPC while it is alive, enabled and on an active object. A switched-off NPC hears nothing,
  // not even the exits its own switching off sets off.
  I* active() const { return owner_ && owner_->isActiveAndEnabled() ? npc_ : nullptr; }

 private:
  hp::Ref<hp::Component> owner_;
  I* npc_ = nullptr;
};
