/*
 * Stateless helpers for interpolation, smoothing, angles and rotations. Angles are taken and
 * returned in degrees, with radians used only inside. Euler and ToEuler must keep the same axis
 * order, or a round trip yields a different rotation. Directions are brought to unit length by the
 * local Normalize, whose zero result for tiny vectors LookRotation and ProjectOnPlane rely on for
 * degenerate input.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace kage::math {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // Blend along the shorter arc.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
  float len = glm::length(r);
  // Unit inputs on the shorter arc blend to a length of at least about 0.707, so a comes back only
  // for degenerate input.
  return len > 1e-8f ? r / len : a;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

// Floor makes a negative t wrap upward: -30 with length 360 becomes 330. The clamp absorbs
// rounding; length must be positive.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Picks the shorter way round: 350 to 10 gives 20, while 10 to 350 gives 340 and so -20.
  return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // Critically damped spring (the usual closed-form approximation).
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x. For x >= 0 it stays within 0..1, so a long frame decays toward the target
  // instead of diverging.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // No overshoot past the target.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = deltaTime > 0 ? (output - target) / deltaTime : 0.0f;
  }
  return output;
}

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, Normalize(axis)); }

Quat Euler(const Vec3& d) {
  return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Values a hair under 360 become 0, so a tiny negative rounding error does not read as a full
  // turn.
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

Vec3 ToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // R = Ry(yaw) * Rx(pitch) * Rz(roll); read pitch from R[2][1] = -sin(pitch).
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sp = -m[2][1];
  sp = std::clamp(sp, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::fabs(sp) < 0.9999f) {
    // Both arguments carry a factor cos(pitch) that atan2 cancels; it vanishes near 90 degrees,
    // hence the other branch.
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = Normalize(forwardIn);
  if (glm::length(f) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: pick any right axis.
    r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
    // For f = +Y the first cross gives +Z and this one +X, keeping right on the usual axis.
    r = glm::cross(f, r);
  }
  r = Normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns map local X, Y, Z
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = Normalize(from), b = Normalize(to);
  float c = glm::dot(a, b);
  if (c < -0.99999f) {
    // Opposite directions: turn half way round any perpendicular axis.
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, Normalize(axis));
  }
  Vec3 axis = glm::cross(a, b);
  // (1 + cos, sin * axis) is the half-angle quaternion scaled by 2 cos(half), so normalising
  // replaces trigonometry. It shrinks to zero for opposite directions, which is why they are
  // handled above. A zero vector gives the identity.
  Quat q(1.0f + c, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign is dropped; the cap keeps rounding from turning
  // acos into NaN.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0.0f;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = Angle(from, to);
  // The sign follows the cross product: +Z to +X about +Y is +90.
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

Vec3 Normalize(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : Vec3(0);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  Vec3 n = Normalize(normal);
  return v - n * glm::dot(v, n);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v / len * maxLength : v;
}

float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

}  // namespace kage::math
