#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/mesh.h"
#include "engine/physics/collider.h"

// One wall that closes an exit: drawn and solid while enabled.
class ExitWall : public hp::Component {
 public:
  hp::Ref<hp::MeshRenderer> wallRenderer;
  hp::Ref<hp::BoxCollider> wallCollider;

  void EnableWall(bool _isOn);
};
