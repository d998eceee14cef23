#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace hp {

static Engine* gCurrent = nullptr;

Engine* Engine::current() { return gCurrent; }

Engine::Engine(EnginePaths paths, std::unique_ptr<Prefs> prefs, std::uint64_t seed)
    : paths_(std::move(paths)), prefs_(prefs ? std::move(prefs) : Prefs::inMemory()), random_(seed) {
  gCurrent = this;
}

std::size_t Engine::nextSystemSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Engine::~Engine() {
  shutdown();
  // Systems may hold handles into objects: objects go first, systems after.
  objects_.clear();
  // The latest first: a system may use the ones that were there before it.
  for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it)
    for (auto& s : systems_)
      if (s.get() == *it) s.reset();
  systems_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& g = *objects_.back();
  if (parent) g.setParent(parent, false);
  return g;
}

void Engine::registerComponent(Component& c) {
  c.serial_ = nextSerial_++;
  components_.push_back(&c);
  c.refresh();
}

void Engine::queueStart(Component& c) {
  c.queuedForStart_ = true;
  startQueue_.push_back(&c);
}

void Engine::endBuild() {
  if (--buildDepth_ > 0) return;
  // Creation calls of everything built in the scope, in creation order; more may be built meanwhile.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    if (c->alive()) c->refresh();
  }
  pendingAwake_.clear();
}

void Engine::destroyNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    relist(c);
    c.onDisable();
  }
  if (c.awoken_) c.onDestroy();
  scheduler_.stopAll(c);
  scheduler_.cancelInvoke(c, {});
  c.clearToken();
  sweepNeeded_ = true;
}

void Engine::destroyTree(GameObject& g) {
  if (g.destroyed_) return;
  g.destroyed_ = true;
  auto kids = g.transform_.children();
  for (Transform* k : kids) destroyTree(k->gameObject());
  for (auto& c : g.components_) destroyNow(*c);
  g.activeInHierarchy_ = false;
  g.clearToken();
}

void Engine::destroy(GameObject& object) {
  destroyTree(object);
  sweepNeeded_ = true;
}

void Engine::destroy(Component& component) { destroyNow(component); }

void Engine::dontDestroyOnLoad(GameObject& object) {
  if (object.parent()) {
    log::warning("dontDestroyOnLoad: '" + object.name() + "' has a parent, so it stays with its scene; call it on the root object");
    return;
  }
  std::function<void(GameObject&)> mark = [&](GameObject& g) {
    g.persistent_ = true;
    for (Transform* k : g.transform_.children()) mark(k->gameObject());
  };
  mark(object);
}

std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& g : objects_)
    if (!g->destroyed_ && !g->parent()) out.push_back(g.get());
  return out;
}

GameObject* Engine::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& g : objects_) {
    if (g->destroyed_ || g->name() != head) continue;
    if (slash == std::string_view::npos) return g.get();
    if (g->parent()) continue;
    if (GameObject* hit = g->find(path.substr(slash + 1))) return hit;
  }
  return nullptr;
}

void Engine::registerPrefab(std::string path, PrefabBuilder build) {
  prefabs_[std::move(path)] = std::move(build);
}

GameObject* Engine::instantiate(std::string_view path) {
  auto it = prefabs_.find(path);
  if (it == prefabs_.end()) {
    log::error("instantiate: no template registered at '" + std::string(path) + "'; register one with Engine::registerPrefab first");
    return nullptr;
  }
  beginBuild();
  GameObject& root = createObject(std::string(path.substr(path.rfind('/') + 1)));
  it->second(root);
  endBuild();
  return &root;
}

// ---------------------------------------------------------------- frame

template <class Fn>
void Engine::forEachSystem(Fn fn) {
  // By index: a hook may create a system (a first sound, say), which grows the list.
  for (std::size_t i = 0; i < systemOrder_.size(); ++i) fn(systemOrder_[i]);
}

namespace {

std::size_t hookIndex(FrameHook hook) { return hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : 2; }

}  // namespace

void Engine::relist(Component& c) {
  const bool live = c.enabledCalled_ && c.started_;
  if (live == c.listed_) return;
  c.listed_ = live;
  for (FrameHook hook : {kFixedUpdateHook, kUpdateHook, kLateUpdateHook}) {
    if (!(c.hooks_ & hook)) continue;
    HookList& list = hookLists_[hookIndex(hook)];
    auto at = std::lower_bound(list.members.begin(), list.members.end(), c.serial_,
                               [](const Component* m, std::uint64_t s) { return m->serial_ < s; });
    if (live) list.members.insert(at, &c);
    else list.members.erase(at);
    ++list.changes;
  }
}

template <class Fn>
void Engine::forEachListed(FrameHook hook, Fn fn) {
  // A hook may enable, disable or destroy others (or itself): the walk goes on after the last one it
  // called, in creation order, so it calls exactly the ones that are live when their turn comes.
  HookList& list = hookLists_[hookIndex(hook)];
  std::uint64_t seen = list.changes, lastSerial = 0;
  for (std::size_t i = 0;; ++i) {
    if (list.changes != seen) {
      seen = list.changes;
      i = std::size_t(std::upper_bound(list.members.begin(), list.members.end(), lastSerial,
                                       [](std::uint64_t s, const Component* m) { return s < m->serial_; }) -
                      list.members.begin());
    }
    if (i >= list.members.size()) return;
    Component* c = list.members[i];
    lastSerial = c->serial_;
    fn(*c);
  }
}

template <class Fn>
void Engine::forEachLive(Fn fn) {
  // Components added during the walk act from the next frame on.
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->enabledCalled_ && c->started_) fn(*c);
  }
}

void Engine::runStarts() {
  // Starts may add components that also need a start this frame: walk by index.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c->alive() || c->started_) continue;
    if (!c->enabledCalled_) {  // disabled again before its start: it starts when re-enabled
      c->queuedForStart_ = false;
      continue;
    }
    c->started_ = true;
    relist(*c);
    c->start();
  }
  startQueue_.clear();
}

void Engine::fixedSteps() {
  int steps = 0;
  constexpr int kMaxStepsPerFrame = 32;  // with maximumDeltaTime this is never the limiting factor
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-9 && steps++ < kMaxStepsPerFrame) {
    time_.inFixedStep = true;
    time_.fixedTime += time_.fixedDeltaTime;
    double frameTime = time_.time;
    float frameDelta = time_.deltaTime;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    forEachSystem([&](System* s) { s->fixedStep(time_.fixedDeltaTime); });
    forEachListed(kFixedUpdateHook, [](Component& c) { c.fixedUpdate(); });
    time_.time = frameTime;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
  }
  if (steps > kMaxStepsPerFrame) time_.fixedTime = time_.time;  // drop the backlog rather than spiral
}

void Engine::frame(float unscaledDelta) {
  // Phase 1: clock and input.
  unscaledDelta = std::max(0.0f, unscaledDelta);
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  time_.deltaTime = std::min(unscaledDelta, time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
  time_.time += time_.deltaTime;
  input_.beginFrame();
  forEachSystem([&](System* s) { s->beginFrame(); });
  runStarts();
  // Phase 2: fixed steps (physics, contacts, fixed updates).
  fixedSteps();
  // Phase 3: updates, then routines, then due invocations.
  forEachListed(kUpdateHook, [](Component& c) { c.update(); });
  forEachSystem([&](System* s) { s->afterUpdate(time_.deltaTime); });
  scheduler_.resumeAfterUpdate();
  scheduler_.runInvocations();
  // Phase 4: late updates and drawing.
  forEachListed(kLateUpdateHook, [](Component& c) { c.lateUpdate(); });
  if (onDraw) onDraw();
  // Phase 5: end-of-frame routines.
  scheduler_.resumeEndOfFrame();
  // Phase 6: destroyed objects go.
  sweep();
  forEachSystem([&](System* s) { s->endFrame(); });
  // Phase 7: a requested scene load.
  bool loaded = performSceneLoad();
  // Phase 8: one store commit per frame at most; after a scene load, what the log holds goes into the
  // store's file in the background.
  prefs_->commitIfDirty();
  if (loaded) prefs_->checkpoint();
}

void Engine::sweep() {
  if (!sweepNeeded_) return;
  sweepNeeded_ = false;
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
  for (auto& g : objects_) {
    if (g->destroyed_) continue;
    auto& cs = g->components_;
    for (auto it = cs.begin(); it != cs.end();)
      if ((*it)->destroyed_) {
        deadComponents_.push_back(std::move(*it));
        it = cs.erase(it);
      } else {
        ++it;
      }
  }
  // Detach dead objects from live parents, then free them (children before parents is not needed:
  // the whole dead set goes together).
  for (auto& g : objects_)
    if (g->destroyed_ && g->parent() && !g->parent()->destroyed_) g->transform_.detachFromParent();
  std::vector<std::unique_ptr<GameObject>> dead;
  for (auto& g : objects_)
    if (g->destroyed_) dead.push_back(std::move(g));
  std::erase_if(objects_, [](auto& g) { return !g; });
  deadComponents_.clear();
  dead.clear();
}

bool Engine::loadFirstScene(std::string_view name) {
  if (!scenes_.loadScene(name)) return false;
  performSceneLoad();
  prefs_->checkpoint();
  return true;
}

bool Engine::performSceneLoad() {
  if (!scenes_.pending_) return false;
  if (scenes_.pending_->frameEndsToSkip > 0) {
    scenes_.pending_->frameEndsToSkip--;
    return false;
  }
  auto req = *scenes_.pending_;
  scenes_.pending_.reset();
  tearingDown_ = true;
  for (auto& g : objects_)
    if (!g->persistent_ && !g->parent()) destroyTree(*g);
  tearingDown_ = false;
  sweepNeeded_ = true;
  sweep();
  scenes_.active_ = req.def->info;
  scenes_.sceneBuilding.invoke(scenes_.active_);
  beginBuild();
  req.def->build(*this);
  endBuild();
  if (req.async) req.async->isDone = true, req.async->progress = 1;
  log::info("scene '" + scenes_.active_.name + "' loaded");
  scenes_.sceneLoaded.invoke(scenes_.active_);
  return true;
}

void Engine::sendApplicationPause(bool paused) {
  appPaused_ = paused;
  forEachSystem([&](System* s) { s->applicationPause(paused); });
  forEachLive([paused](Component& c) { c.onApplicationPause(paused); });
}

void Engine::sendApplicationFocus(bool focused) {
  forEachSystem([&](System* s) { s->applicationFocus(focused); });
  forEachLive([focused](Component& c) { c.onApplicationFocus(focused); });
}

bool Engine::shutdown() {
  if (shutDown_) return true;
  shutDown_ = true;
  forEachLive([](Component& c) { c.onApplicationQuit(); });
  tearingDown_ = true;
  for (auto& g : objects_)
    if (!g->parent()) destroyTree(*g);
  sweepNeeded_ = true;
  sweep();
  return prefs_->saveAtQuit();
}

bool Engine::openURL(const std::string& url) {
  if (urlOpener) return urlOpener(url);
  log::info("openURL: nothing opens links in this run; not opened: " + url);
  return false;
}

}  // namespace hp
