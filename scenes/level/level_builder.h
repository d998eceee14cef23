#pragma once
// Builds a level into the active scene: static geometry with colliders and meshes, the tagged trigger
// volumes and marker objects the game's components are wired to, and the navigation mesh. It adds
// engine components only; the game's own components are put on these objects by the scene builder.
//
// Every point object stands on the floor (y = 0) at the centre of its cell; trigger volumes reach
// kTriggerHeight up from there. The hierarchy, under one root "Level":
//   Geometry/{Ground, Bounds, Floor Halls, Floor Rooms, Floor Doors, Walls, Desks}
//   NavMesh                               NavMeshSurface (the scene's navigation mesh)
//   TeacherSpawnPoints/{Easy, Normal, Hard}
//   StudentStart
//   Notebooks/Notebook 0..               trigger "Notebook", mesh
//   ExitPoints/0..                       trigger "ExitDoor", named by the index of its exit wall
//   ExitWalls/ExitWall 0..               solid box + mesh, closed (enabled) as built
//   Doors/Door 0..                       trigger "Door"
//   RoomEntrances/RoomEnter 0../SodaPoint   trigger "RoomEnter"; its first child is the soda point
//   Gifts/Boost 0..                      the gifts container; trigger "Boost", mesh
//   TeleportPoints/Teleport 0..
//   Ncp_Director Points/Point 0..        marker triggers, untagged
//   Npc_Mop Points/Point 0..,  Npc_Mop Home (marker trigger),  Npc_Mop Zone (sphere trigger)
//   Npc_DuruVoza Points/Point 0..,  Npc_DuruVoza Zone (sphere trigger)
//   CameraRig/{NearPoint, FarPoint}
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "scenes/level/level_file.h"

namespace hp {
class NavMeshSurface;
}

namespace hp::level {

constexpr float kTriggerHeight = 2.0f;
constexpr float kMarkerSize = 1.0f;  // edge of the square trigger of a notebook, exit, pick-up or waypoint

struct WaypointSet {
  Ref<GameObject> parent;  // its children, in route order, are the marker triggers
  std::vector<Ref<GameObject>> points;
};

struct LevelObjects {
  Ref<GameObject> root;
  Ref<NavMeshSurface> navSurface;
  std::array<Ref<GameObject>, 3> teacherSpawns;  // by difficulty
  Ref<GameObject> studentStart;
  Ref<GameObject> notebooksParent;  // the student's notebook points: its children, in list order
  std::vector<Ref<GameObject>> notebooks;
  Ref<GameObject> exitsParent;      // the student's exit points
  std::vector<Ref<GameObject>> exits;
  std::vector<Ref<GameObject>> exitWalls;  // exitWalls[i] closes exits[i]
  std::vector<Ref<GameObject>> doors;
  std::vector<Ref<GameObject>> roomEntrances;  // each one's first child is its room's soda point
  Ref<GameObject> giftsContainer;              // the pick-ups are its children
  std::vector<Ref<GameObject>> pickups;
  std::vector<Ref<GameObject>> teleports;
  WaypointSet wanderer;  // Ncp_Director
  WaypointSet mop;
  Ref<GameObject> mopHome;  // null when the level gives no mop
  Ref<GameObject> mopZone;  // at the mop's home; the mop takes it as a child
  WaypointSet jumpRope;
  Ref<GameObject> jumpRopeZone;  // at the first jump-rope waypoint; null when the level gives no route
  Ref<GameObject> cameraRig;     // at the origin; whoever carries the camera takes it as a child
  Ref<GameObject> cameraNear, cameraFar;
};

// Builds the navigation mesh, checks that every point is reachable on it from the student's start, and
// only then creates the objects, so a refused level leaves the scene as it was. Throws DataError
// "file:line:column: what" naming the point at fault.
LevelObjects buildLevel(Engine& engine, const LevelData& level);

}  // namespace hp::level
