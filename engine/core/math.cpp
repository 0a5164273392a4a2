#include "engine/core/math.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace engine {

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  t = math::Clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Color Color::Lerp(Color a, Color b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  float len = axis.Magnitude();
  if (len == 0) return identity();
  float half = deg * math::Deg2Rad * 0.5f;
  // No turn (the unused axes of Euler): the same values without the sine and cosine calls.
  if (half == 0) return {axis.x * (half / len), axis.y * (half / len), axis.z * (half / len), 1};
  float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

namespace {

// Euler(+0, +0, zDeg), the turn of a 2D object, with the very operations of the general case
// below: AngleAxis about the unit Z axis (its length is exactly 1), and qy * qx, both of no turn,
// exactly (+0, +0, +0, 1). Only the steps that cannot change a bit are left out.
Quaternion EulerAboutZ(float zDeg) {
  float half = zDeg * math::Deg2Rad * 0.5f;
  Quaternion qz = half == 0 ? Quaternion{0 * half, 0 * half, half, 1}
                            : Quaternion{0 * std::sin(half), 0 * std::sin(half), std::sin(half), std::cos(half)};
  return (Quaternion{0, 0, 0, 1} * qz).Normalized();
}

bool IsPositiveZero(float v) { return std::bit_cast<uint32_t>(v) == 0; }

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  if (IsPositiveZero(xDeg) && IsPositiveZero(yDeg)) return EulerAboutZ(zDeg);
  // Z first, then X, then Y: q = qy * qx * qz.
  Quaternion qx = AngleAxis(xDeg, {1, 0, 0});
  Quaternion qy = AngleAxis(yDeg, {0, 1, 0});
  Quaternion qz = AngleAxis(zDeg, {0, 0, 1});
  return (qy * qx * qz).Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from pushing
  // `acos` out of its domain.
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * math::Rad2Deg;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = math::Clamp01(t);
  // Flipping b when the dot product is negative keeps the blend on the shorter arc.
  float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
  Quaternion r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
               a.w + (b.w * sign - a.w) * t};
  return r.Normalized();
}

static float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Rounding noise just below a full turn reads as 0: -0.0001 becomes about 359.9999, then 0,
  // while -90 stays 270.
  if (d >= 359.9995f) d = 0;
  return d;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): rotation matrix of qy*qx*qz, read back as X, Y, Z.
  Quaternion q = Normalized();
  float sinX = 2 * (q.w * q.x - q.y * q.z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // With X at about 90 degrees either way, Y and Z turn about the same axis, so Z is set to 0 and
  // Y carries the whole turn.
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) * math::Rad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * math::Rad2Deg;
    ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * math::Rad2Deg;
    ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * math::Rad2Deg;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

}  // namespace engine
