#pragma once
// Application-wide managers: the first instance of each class registers in This(); later duplicates
// remove their whole object; with isDontDestroy the registered one survives scene loads.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

template <class T>
class Singleton : public hp::Component {
 public:
  bool isDontDestroy = true;

  // The registered instance, or null (also once it has been destroyed).
  static T* This() { return this_.get(); }

  void awake() override { RegisterSingleton(); }

 protected:
  // The base creation step. Derived classes run it inside their own awake(); it returns false for a
  // duplicate, which must then do none of its own creation work.
  bool RegisterSingleton() {
    if (this_) {
      engine().destroy(gameObject());
      return false;
    }
    this_ = static_cast<T*>(this);
    if (!isDontDestroy) return true;
    if (gameObject().parent()) {
      hp::log::warning("Singleton-" + gameObject().name() +
                       " : The function DontDestroyOnLoad works only when the object does not have a parent in the hierarchy");
      gameObject().setParent(nullptr);
    }
    engine().dontDestroyOnLoad(gameObject());
    return true;
  }

 private:
  static inline hp::Ref<T> this_;
};
