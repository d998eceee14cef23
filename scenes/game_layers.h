#pragma once
// The physics layers of the "Game" scene and which of them touch: each character's volumes meet only
// what their handlers listen for, so the physics spares the pairs nobody reads.
#include "engine/physics/physics_world.h"

namespace hp::scenes {

enum GameLayer : int {
  kLevelLayer = 0,       // walls, floor, doors, markers, notebooks, exits, pick-ups
  kCharactersLayer = 8,  // the teacher and the student
  kNpcSensorLayer = 9,   // the school characters' marker sensors: they listen for doors and markers
  kNpcZoneLayer = 10,    // their zones: for the teacher, the student and the jump-rope schoolmate
  kNpcBodyLayer = 11,    // the jump-rope schoolmate's body: for the student and the mop's zone
};

inline void setGameLayerRules(PhysicsWorld& physics) {
  for (int other : {kCharactersLayer, kNpcSensorLayer, kNpcZoneLayer, kNpcBodyLayer})
    physics.setLayersTouch(kNpcSensorLayer, other, false);
  for (int other : {kLevelLayer, kNpcZoneLayer}) physics.setLayersTouch(kNpcZoneLayer, other, false);
  for (int other : {kLevelLayer, kNpcBodyLayer}) physics.setLayersTouch(kNpcBodyLayer, other, false);
}

}  // namespace hp::scenes
