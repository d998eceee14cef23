#pragma once
// Lifetime tokens and weak handles: every engine object owns a token that it clears the moment it is
// destroyed, so a Ref to it reads as empty from then on even though the memory lives to the frame's end.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace hp {

struct LifeToken {
  void* object = nullptr;  // cleared when the object is destroyed
};

class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->object = nullptr; }

  bool alive() const { return token_->object != nullptr; }
  const std::shared_ptr<LifeToken>& token() const { return token_; }

 protected:
  void clearToken() { token_->object = nullptr; }

 private:
  std::shared_ptr<LifeToken> token_;
};

[[noreturn]] inline void fatalEmptyRef(const char* what) {
  std::fprintf(stderr, "fatal: dereferenced an empty handle to %s (the object was destroyed or never set)\n", what);
  std::abort();
}

// A weak handle. Reads as null once its object is destroyed; never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : token_(p ? p->token() : nullptr), ptr_(p) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return token_ && token_->object ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) fatalEmptyRef(typeid(T).name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { token_.reset(), ptr_ = nullptr; }

 private:
  std::shared_ptr<LifeToken> token_;
  T* ptr_ = nullptr;
};

// A handle that downcasts: empty when the object is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace hp
