/*
 * Maps the walk's phase to one limb's angle: legs and left arm depend on swing alone, while the
 * right arm blends into a waving overhead pose as raise goes from 0 to 1.
 */
#include "engine/render/figure_pose.h"

#include <cmath>

namespace hp::render {

float limbAngle(Limb limb, float swing, float raise, float clock) {
  switch (limb) {
    case Limb::LegLeft: return kLegSwing * swing;
    case Limb::LegRight: return -kLegSwing * swing;
    case Limb::ArmLeft: return -kArmSwing * swing;
    case Limb::ArmRight: {
      const float walking = kArmSwing * swing, overhead = kPropRaised + kPropWave * std::sin(clock * kPropWaveRate);
      return walking * (1 - raise) + overhead * raise;
    }
    case Limb::Body: break;
  }
  return 0;
}

}  // namespace hp::render
