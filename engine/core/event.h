#pragma once
// A multicast list of callbacks. Callbacks may add or remove callbacks while it is invoked: the
// invocation walks a snapshot, and a callback removed during it is not called afterwards.
#include <functional>
#include <memory>
#include <vector>

namespace hp {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;
  using Id = unsigned;

  Id subscribe(Fn fn) {
    slots_.push_back(std::make_shared<Slot>(Slot{++lastId_, std::move(fn), true}));
    return lastId_;
  }
  void unsubscribe(Id id) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if ((*it)->id == id) {
        (*it)->live = false;
        slots_.erase(it);
        return;
      }
  }
  void clear() {
    for (auto& s : slots_) s->live = false;
    slots_.clear();
  }
  std::size_t size() const { return slots_.size(); }
  void invoke(Args... args) const {
    auto snapshot = slots_;
    for (auto& s : snapshot)
      if (s->live) s->fn(args...);
  }

 private:
  struct Slot {
    Id id;
    Fn fn;
    bool live;
  };
  std::vector<std::shared_ptr<Slot>> slots_;
  Id lastId_ = 0;
};

}  // namespace hp
