#pragma once
// Scenes are built by name from registered builders; the build index is the registration order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace hp {

class Engine;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

// Done flag of a background load; the load itself happens on a later frame.
struct AsyncLoad {
  bool isDone = false;
  float progress = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;

  void add(std::string name, Builder build);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  int buildIndexOf(std::string_view name) const;
  const std::vector<SceneInfo> scenes() const;

  // Replaces every loaded scene at the end of this frame. One load per frame: the first request wins.
  bool loadScene(std::string_view name);
  // Replaces every loaded scene at the end of the next frame; the flag reports when it is done.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);

  const SceneInfo& activeScene() const { return active_; }
  bool loadPending() const { return pending_.has_value(); }

  // Fires when the old scene has gone, just before the new one is built (a recording starts here,
  // before any creation call draws from the run's generator).
  Event<const SceneInfo&> sceneBuilding;
  // Fires after the new scene's creation calls, before any of its start calls.
  Event<const SceneInfo&> sceneLoaded;

 private:
  friend class Engine;
  struct Def {
    SceneInfo info;
    Builder build;
  };
  struct Request {
    const Def* def;
    int frameEndsToSkip;  // 0: at the end of this frame; a background load skips one
    std::shared_ptr<AsyncLoad> async;
  };
  const Def* find(std::string_view name) const;
  bool request(std::string_view name, int frameEndsToSkip, std::shared_ptr<AsyncLoad> async);

  std::vector<std::unique_ptr<Def>> defs_;
  SceneInfo active_;
  std::optional<Request> pending_;
};

}  // namespace hp
