#pragma once
// Vector maths in the engine's convention: Y up, forward +Z, right +X; angles in degrees where the
// game sees them. A positive yaw turns forward towards right (clockwise seen from above).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;
// Two points are the same point when their squared distance is below this.
constexpr float kSamePointSqr = 9.9999994e-11f;

inline float sqrMagnitude(Vec3 v) { return glm::dot(v, v); }
inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline bool samePoint(Vec3 a, Vec3 b) { return sqrMagnitude(a - b) < kSamePointSqr; }

// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat fromEuler(Vec3 degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of fromEuler.
Vec3 toEuler(Quat q);
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

// Unsigned angle in degrees between two directions, 0..180.
float angleBetween(Vec3 from, Vec3 to);
// Signed angle in degrees from `from` to `to` around `axis`, -180..180.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
// Shortest difference between two angles in degrees, -180..180.
float deltaAngle(float current, float target);
float repeat(float t, float length);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace hp
