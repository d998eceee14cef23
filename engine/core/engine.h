#pragma once
// The engine: owns every scene object and runs the frame as a row of named phases (docs/engine.md).
// Headless at heart; a front end feeds input before a frame and draws inside it.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace hp {

class Prefs;

// Engine-wide services with frame hooks (physics, navigation, UI events, audio). Created on first use.
class System {
 public:
  virtual ~System() = default;
  virtual void beginFrame() {}            // after input, before starts
  virtual void fixedStep(float dt) {}     // before fixed updates
  virtual void afterUpdate(float dt) {}   // after updates, before routines
  virtual void endFrame() {}              // after destroyed objects are removed
  virtual void applicationPause(bool paused) {}  // the front end lost or regained focus
  virtual void applicationFocus(bool focused) {}
};

struct EnginePaths {
  std::filesystem::path dataRoot;  // the game's read-only data/ folder
  std::filesystem::path userDir;   // the player's writable data directory
};

class Engine {
 public:
  Engine(EnginePaths paths, std::unique_ptr<Prefs> prefs, std::uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run, for static instance slots and free helpers. Set by the constructor.
  static Engine* current();

  // ---- objects ----
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Destroys an object with its children and components. Handles read empty at once; memory goes at frame end.
  void destroy(GameObject& object);
  void destroy(Component& component);
  // Keeps a root object (and its children) across scene loads.
  void dontDestroyOnLoad(GameObject& object);
  // Active-scene and persistent root objects, in creation order.
  std::vector<GameObject*> roots() const;
  // By path from a root ("Canvas/Panel/Button"), or by name anywhere when the path has no slash.
  GameObject* find(std::string_view path) const;
  template <class T>
  T* findObjectOfType() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
    return nullptr;
  }
  // Objects built inside a build scope get their creation calls together when the scope closes.
  void beginBuild() { ++buildDepth_; }
  void endBuild();

  // ---- prefabs: templates loaded by path ----
  using PrefabBuilder = std::function<void(GameObject& root)>;
  void registerPrefab(std::string path, PrefabBuilder build);
  // Builds the template in the active scene; its creation calls have run when this returns. Null if unknown.
  GameObject* instantiate(std::string_view path);

  // ---- frame ----
  // Builds the first scene at once (its creation calls run before the first frame).
  bool loadFirstScene(std::string_view name);
  void frame(float unscaledDelta);
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Clean end: quit calls, every object destroyed, the store committed. False when the store
  // refused that last commit (its error line says what was lost); true again on later calls.
  bool shutdown();
  void sendApplicationPause(bool paused);
  void sendApplicationFocus(bool focused);
  // A desktop window losing or regaining focus: the focus call, then the pause (the app goes to the
  // background with it).
  void sendFocusChange(bool focused) {
    sendApplicationFocus(focused);
    sendApplicationPause(!focused);
  }
  bool applicationPaused() const { return appPaused_; }
  // True while a whole scene goes at once (scene load, shutdown): systems skip side effects aimed at
  // objects that are about to go with it (contact exits, for one).
  bool tearingDown() const { return tearingDown_; }
  std::function<void()> onDraw;  // set by a front end; called between late updates and end of frame

  // ---- services ----
  Time& time() { return time_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }
  Scheduler& scheduler() { return scheduler_; }
  Prefs& prefs() { return *prefs_; }
  Random& random() { return random_; }
  const EnginePaths& paths() const { return paths_; }
  template <class T>
  T& system() {
    if (T* found = findSystem<T>()) return *found;
    const std::size_t slot = systemSlot<T>();
    if (systems_.size() <= slot) systems_.resize(slot + 1);
    systems_[slot] = std::make_unique<T>(*this);
    systemOrder_.push_back(systems_[slot].get());
    return static_cast<T&>(*systems_[slot]);
  }
  template <class T>
  T* findSystem() {
    const std::size_t slot = systemSlot<T>();
    return slot < systems_.size() ? static_cast<T*>(systems_[slot].get()) : nullptr;
  }

  // The game view, when a front end has one: its size and a capture into a PNG file. A capture is
  // written when the frame being drawn is finished; then `done` (when given) hears why it was not
  // written, or an empty text when it was.
  using CaptureDone = std::function<void(const std::string& error)>;
  struct Screen {
    std::function<std::optional<Vec2>()> gameViewSize;
    std::function<void(const std::filesystem::path&, CaptureDone done)> capture;
  } screen;

  // Opens a link with the platform's opener (set by the app; logged when none).
  std::function<bool(const std::string& url)> urlOpener;
  bool openURL(const std::string& url);

  std::size_t objectCount() const { return objects_.size(); }
  std::size_t componentCount() const { return components_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  void registerComponent(Component& c);
  void queueStart(Component& c);
  void destroyNow(Component& c);
  void destroyTree(GameObject& g);
  void runStarts();
  void fixedSteps();
  // Puts a component in or takes it out of its hooks' lists as it starts, is enabled, disabled or destroyed.
  void relist(Component& c);
  template <class Fn>
  void forEachListed(FrameHook hook, Fn fn);
  template <class Fn>
  void forEachLive(Fn fn);
  template <class Fn>
  void forEachSystem(Fn fn);
  void sweep();
  bool performSceneLoad();  // true when a scene was loaded
  bool building() const { return buildDepth_ > 0; }

  EnginePaths paths_;
  std::unique_ptr<Prefs> prefs_;
  Time time_;
  Input input_;
  SceneManager scenes_;
  Scheduler scheduler_{time_};
  Random random_;
  // Systems are looked up many times a frame: each type gets a small number of its own on first use.
  static std::size_t nextSystemSlot();
  template <class T>
  static std::size_t systemSlot() {
    static const std::size_t slot = nextSystemSlot();
    return slot;
  }
  std::vector<std::unique_ptr<System>> systems_;  // by slot
  std::vector<System*> systemOrder_;
  std::map<std::string, PrefabBuilder, std::less<>> prefabs_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;    // creation order
  // Per frame hook, the enabled and started components whose class has it, in creation order. Every
  // change bumps `changes`, so a walk that a hook changed finds its place again.
  struct HookList {
    std::vector<Component*> members;
    std::uint64_t changes = 0;
  };
  std::array<HookList, 3> hookLists_;
  std::uint64_t nextSerial_ = 1;
  std::vector<Component*> startQueue_;
  std::vector<Component*> pendingAwake_;  // created inside a build scope
  std::vector<std::unique_ptr<Component>> deadComponents_;
  int buildDepth_ = 0;
  bool sweepNeeded_ = false;
  bool quitRequested_ = false;
  bool appPaused_ = false;
  bool shutDown_ = false;
  bool tearingDown_ = false;
};

}  // namespace hp
