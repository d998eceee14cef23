/*
 * Stateless helpers that convert between Euler angles and quaternions, aim rotations, and measure,
 * wrap or step angles and points, clamping sines and cosines to -1..1 because rounding past 1
 * would make asin or acos return NaN.
 */
#include "engine/core/math.h"

#include <cmath>

namespace hp {

Quat fromEuler(Vec3 d) {
  Vec3 r = d * kDeg2Rad;
  return glm::angleAxis(r.y, Vec3{0, 1, 0}) * glm::angleAxis(r.x, Vec3{1, 0, 0}) * glm::angleAxis(r.z, Vec3{0, 0, 1});
}

static float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must become 0 to stay
  // below 360.
  return w >= 360.0f ? 0.0f : w;
}

Vec3 toEuler(Quat q) {
  // R = Ry * Rx * Rz; read the angles back from the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  float sx = -m[2][1];
  sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    // At pitch 90 yaw and roll turn about the same axis, so only their difference survives: yaw 30
    // with roll 10 reads back as yaw 20, roll 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  if (sqrMagnitude(forward) < 1e-12f) return Quat{1, 0, 0, 0};
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // The cross product vanishes when up is parallel to forward, so world Z replaces up.
  if (sqrMagnitude(r) < 1e-12f) r = glm::cross(Vec3{0, 0, 1}, f);  // looking straight up or down
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

float angleBetween(Vec3 from, Vec3 to) {
  float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
  if (denom < 1e-15f) return 0;
  float c = glm::dot(from, to) / denom;
  c = c > 1 ? 1 : (c < -1 ? -1 : c);
  return std::acos(c) * kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = angleBetween(from, to);
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

float repeat(float t, float length) { return t - std::floor(t / length) * length; }

float deltaAngle(float current, float target) {
  // From 350 to 10 the raw -340 wraps to 20; from 10 to 350, 340 becomes -20 below.
  float d = repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test stops equal points from dividing by zero when maxDelta is negative.
  if (len <= maxDelta || len == 0) return target;
  return current + d / len * maxDelta;
}

}  // namespace hp
