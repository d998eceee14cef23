#include "scenes/npc_builder.h"


#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/gameplay/Canvas_Game.h"
#include "game/gameplay/Sing_Game.h"
#include "game/npc/Item_DOdiv.h"
#include "game/npc/Ncp_Director.h"
#include "game/npc/Npc_Callback.h"
#include "game/npc/Npc_DOdivStudent.h"
#include "game/npc/Npc_DuruVoza.h"
#include "game/npc/Npc_Mop.h"
#include "game/npc/Npc_Zone.h"
#include "scenes/game_layers.h"
#include "scenes/toml_data.h"

namespace hp::scenes {
namespace {

constexpr float kSensorRadius = 0.3f;  // the marker sensor, at the height of the marker volumes
// The jump-rope schoolmate's body: a ball at waist height, clear of the floor, that a student walking
// into the schoolmate touches.
constexpr float kBodyRadius = 0.5f;
constexpr float kShotRadius = 0.15f;

class NpcBuilder {
 public:
  NpcBuilder(Engine& e, const level::LevelObjects& lv, const NpcTuning& t) : e_(e), lv_(lv), t_(t) {}

  void build() {
    director_ = e_.find("Sing_Game")->getComponent<Sing_Game>();
    if (!lv_.wanderer.points.empty()) wanderer();
    if (lv_.mopHome && !lv_.mop.points.empty()) mop();
    if (lv_.jumpRopeZone) director_->duruVoza = &jumpRope();
    if (!lv_.roomEntrances.empty()) director_->npcDOdiv = &soda();
  }

 private:
  // A volume of the character's own that moves with a kinematic body: it hears the level's standing
  // volumes (markers, doors) as well as the other characters.
  template <class Volume>
  Volume& movingVolume(GameObject& npc, const char* name) {
    GameObject& g = e_.createObject(name, &npc);
    g.transform().setLocalPosition({0, 0, 0});
    g.addComponent<Rigidbody>().setKinematic(true);
    auto& volume = g.addComponent<Volume>();
    volume.setTrigger(true);
    return volume;
  }

  // A character that walks the navigation mesh: agent, figure and marker sensor. Only its sensor and
  // body volumes move with bodies; its zone has none, so the physics spares it every wall, floor and
  // marker it spans, while every character it listens for moves with a body of its own.
  GameObject& walker(const char* name, Vec3 at, const char* figure, float speed) {
    GameObject& g = e_.createObject(name);
    g.transform().setPosition(at);
    auto& agent = g.addComponent<NavMeshAgent>();
    tuneAgent(agent, t_, speed);
    agent.height = level::kTriggerHeight;
    g.addComponent<FigureRenderer>().kind = figure;
    auto& sensor = movingVolume<SphereCollider>(g, "Npc_Callback");
    sensor.gameObject().setLayer(kNpcSensorLayer);
    sensor.setRadius(kSensorRadius);
    sensor.setCenter({0, level::kTriggerHeight / 2, 0});
    sensor.gameObject().addComponent<Npc_Callback>();
    return g;
  }

  static Vec3 at(const Ref<GameObject>& g) { return g->transform().position(); }

  // The level's zone volume becomes the NPC's zone sensor, centred on the NPC.
  static GameObject& zoneOf(GameObject& npc, const Ref<GameObject>& zone) {
    zone->setParent(&npc, false);
    zone->transform().setLocalPosition({0, 0, 0});
    zone->addComponent<Npc_Zone>();
    zone->setLayer(kNpcZoneLayer);
    return *zone;
  }

  AudioSource& sound(GameObject& g, const char* clip, bool loop) {
    auto& s = g.addComponent<AudioSource>();
    s.clip = clip ? e_.system<AudioSystem>().clip(clip) : nullptr;
    s.loop = loop;
    s.playOnAwake = loop;
    return s;
  }

  void wanderer() {
    GameObject& g = walker("Ncp_Director", at(lv_.wanderer.points.front()), "wanderer", t_.wandererSpeed);
    auto& npc = g.addComponent<Ncp_Director>();
    npc.navMeshAgent = g.getComponent<NavMeshAgent>();
    npc.movingPointsParent = lv_.wanderer.parent;
    npc.navSpeed = t_.wandererSpeed;
  }

  void mop() {
    GameObject& g = walker("Npc_Mop", at(lv_.mopHome), "mop", t_.mopSpeed);
    zoneOf(g, lv_.mopZone);
    auto& npc = g.addComponent<Npc_Mop>();
    GameObject& carrier = e_.createObject("Npc_Mop Carrier");
    carrier.transform().setPosition(g.transform().position());
    npc.tformParent = &carrier;
    npc.navMeshAgent = g.getComponent<NavMeshAgent>();
    npc.movingPointsParent = lv_.mop.parent;
    npc.homePosition = lv_.mopHome;
    auto& audio = sound(g, "mop", true);
    audio.setEnabled(false);  // off until its first trip
    npc.audioSource = &audio;
  }

  Npc_DuruVoza& jumpRope() {
    GameObject& g = walker("Npc_DuruVoza", at(lv_.jumpRopeZone), "jump_rope", t_.jumpRopeSpeed);
    auto& body = movingVolume<SphereCollider>(g, "Body");
    body.setRadius(kBodyRadius);
    body.setCenter({0, level::kTriggerHeight / 2, 0});
    body.gameObject().setTag("DuruVoza");
    body.gameObject().setLayer(kNpcBodyLayer);
    auto& npc = g.addComponent<Npc_DuruVoza>();
    npc.navMeshAgent = g.getComponent<NavMeshAgent>();
    npc.movingPointsParent = lv_.jumpRope.parent;
    npc.navSpeed = t_.jumpRopeSpeed;
    npc.npcZone = &zoneOf(g, lv_.jumpRopeZone);
    npc.audioSource = &sound(g, nullptr, false);
    npc.audioJumpEnd = e_.system<AudioSystem>().clip("whistle");
    npc.randomAudio = e_.system<AudioSystem>().clip("jump_rope");
    return npc;
  }

  // Off until a room entrance calls it in; its shot flies on its own, so it outlives its thrower.
  Npc_DOdivStudent& soda() {
    GameObject& g = e_.createObject("Npc_DOdivStudent");
    g.addComponent<FigureRenderer>().kind = "soda";
    GameObject& zone = e_.createObject("Npc_Zone", &g);
    zone.transform().setLocalPosition({0, 0, 0});
    auto& volume = zone.addComponent<SphereCollider>();
    volume.setTrigger(true);
    volume.setRadius(t_.sodaZone);
    volume.setCenter({0, 1, 0});
    zone.addComponent<Npc_Zone>();
    zone.setLayer(kNpcZoneLayer);
    auto& npc = g.addComponent<Npc_DOdivStudent>();
    npc.shootRandomPersent = t_.sodaShootPercent;
    npc.dOdiv = &shot();
    g.setActive(false);
    return npc;
  }

  Item_DOdiv& shot() {
    GameObject& g = e_.createObject("Item_DOdiv");
    auto& body = g.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setFreezeRotation(true);
    auto& volume = g.addComponent<SphereCollider>();
    volume.setTrigger(true);
    volume.setRadius(kShotRadius);
    sound(g, "spray", false).playOnAwake = true;  // a hiss with every shot
    GameObject& sprite = e_.createObject("Spray", &g);
    auto& s = sprite.addComponent<SpriteRenderer>();
    s.sprite = "spray";
    s.size = {0.5f, 0.5f};
    auto& item = g.addComponent<Item_DOdiv>();
    item.shootTime = t_.sodaShootTime;
    item.speed = t_.sodaShotSpeed;
    item.setEnabled(false);  // its per-frame step runs during a flight only
    g.setActive(false);
    return item;
  }

  Engine& e_;
  const level::LevelObjects& lv_;
  const NpcTuning& t_;
  Sing_Game* director_ = nullptr;
};

}  // namespace

ObstacleAvoidance readAvoidance(const DataReader& r, std::string_view key) {
  constexpr std::pair<std::string_view, ObstacleAvoidance> levels[] = {{"none", ObstacleAvoidance::None},
                                                                       {"low", ObstacleAvoidance::Low},
                                                                       {"medium", ObstacleAvoidance::Medium},
                                                                       {"good", ObstacleAvoidance::Good},
                                                                       {"high", ObstacleAvoidance::High}};
  const auto name = r.text(key);
  for (auto [n, level] : levels)
    if (n == name) return level;
  r.fail(key, "must be none, low, medium, good or high, not '" + name + "'");
}

void tuneAgent(NavMeshAgent& agent, const NpcTuning& tuning, float speed) {
  agent.speed = speed;
  agent.radius = tuning.radius;
  agent.acceleration = tuning.acceleration;
  agent.angularSpeed = tuning.angularSpeed;
  agent.obstacleAvoidance = tuning.avoidance;
  agent.inCrowd = tuning.inCrowd;
}

NpcTuning loadNpcTuning(const std::filesystem::path& file) {
  DataReader r(file);
  NpcTuning n;
  auto real = [&](std::string_view path, double min, double max) { return float(r.number(path, min, max)); };
  n.radius = real("agents.radius", 0.1, 1.5);
  n.acceleration = real("agents.acceleration", 0.1, 100);
  n.angularSpeed = real("agents.angular_speed", 1, 3600);
  n.avoidance = readAvoidance(r, "agents.avoidance");
  n.inCrowd = r.flag("agents.crowd");
  n.wandererSpeed = real("wanderer.speed", 0, 20);
  n.mopSpeed = real("mop.speed", 0, 20);
  n.jumpRopeSpeed = real("jump_rope.speed", 0, 20);
  n.sodaShootPercent = int(r.integer("soda.shoot_percent", 0, 100));
  n.sodaShootTime = real("soda.shoot_time", 0.1, 30);
  n.sodaShotSpeed = real("soda.shot_speed", 0.1, 100);
  n.sodaZone = real("soda.zone", 0.1, 50);
  return n;
}

void buildNpcs(Engine& e, const level::LevelObjects& level, const NpcTuning& tuning) {
  NpcBuilder(e, level, tuning).build();
}

}  // namespace hp::scenes
