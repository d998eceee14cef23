/*
 * Keeps the registered scene builders and at most one pending load request. Both load calls end in
 * request(), which only records the target and how many frame ends to skip; no builder runs here.
 */
#include "engine/core/scene.h"

#include "engine/core/log.h"

namespace hp {

void SceneManager::add(std::string name, Builder build) {
  int index = int(defs_.size());
  // Each Def has its own heap block, so the pointer kept in a Request stays valid when defs_
  // grows.
  defs_.push_back(std::make_unique<Def>(Def{{std::move(name), index}, std::move(build)}));
}

const SceneManager::Def* SceneManager::find(std::string_view name) const {
  for (auto& d : defs_)
    if (d->info.name == name) return d.get();
  return nullptr;
}

int SceneManager::buildIndexOf(std::string_view name) const {
  const Def* d = find(name);
  return d ? d->info.buildIndex : -1;
}

const std::vector<SceneInfo> SceneManager::scenes() const {
  std::vector<SceneInfo> out;
  for (auto& d : defs_) out.push_back(d->info);
  return out;
}

bool SceneManager::request(std::string_view name, int frameEndsToSkip, std::shared_ptr<AsyncLoad> async) {
  const Def* d = find(name);
  if (!d) {
    log::error("Scene '" + std::string(name) + "' is not registered, so nothing was loaded; register it with SceneManager::add first");
    return false;
  }
  // A background load holds this slot while it waits, so it also blocks plain loads until pending_
  // is cleared.
  if (pending_) {
    log::warning("Scene '" + std::string(name) + "' was not loaded: '" + pending_->def->info.name +
                 "' is already loading in this frame");
    return false;
  }
  pending_ = Request{d, frameEndsToSkip, std::move(async)};
  return true;
}

bool SceneManager::loadScene(std::string_view name) { return request(name, 0, nullptr); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  // A refused request gives null, so callers must test the pointer before polling it.
  if (!request(name, 1, op)) return nullptr;
  return op;
}

}  // namespace hp
