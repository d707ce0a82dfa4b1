// Math helpers shared by engine and game code: scalar easing, vector and rotation steps, Euler angles, rounding, text formatting and the engine-wide random generator.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

// World space is left-handed (+X right, +Y up, +Z forward). Quaternions use the ordinary Hamilton
// product, so a positive angle about +Y carries +Z toward +X, about +X carries +Z toward -Y and
// about +Z carries +X toward +Y. All angles taken or returned in degrees unless a name says radians.
namespace engine::Mathf {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// ---- Scalars ---------------------------------------------------------------------------------

float Clamp01(float value);
float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);

/// a + (b - a) * Clamp01(t).
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
/// Where `value` sits between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

/// +1 for zero (and negative zero), -1 for anything below zero.
float Sign(float value);

/// Steps toward target by at most maxDelta; a negative maxDelta steps away without limit, even
/// from target itself (sign of a zero difference counts as +1).
float MoveTowards(float current, float target, float maxDelta);

/// Wraps t into [0, length).
float Repeat(float t, float length);
/// Bounces t back and forth over [0, length].
float PingPong(float t, float length);
/// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);

/// |b - a| below a relative tolerance of 1e-6, or below eight times Epsilon() near zero.
bool Approximately(float a, float b);
/// Smallest positive subnormal float, or the smallest normal float when the floating-point unit
/// flushes subnormals to zero (checked on every call, so it follows the calling thread's mode).
float Epsilon();

/// Numeric rounding: half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float Round(float value);
int RoundToInt(float value);

// ---- Vectors ---------------------------------------------------------------------------------

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);

/// Unit vector, or the zero vector when the length is 1e-5 or less.
glm::vec3 Normalize(const glm::vec3& v);
/// The engine's vector equality: |a - b|^2 < 1e-10.
bool VecEquals(const glm::vec3& a, const glm::vec3& b);

/// Steps toward target by at most maxDelta along the straight line; coincident points return
/// target whatever maxDelta is, a negative maxDelta otherwise steps away without limit.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);

/// Turns `current` toward `target` as a direction by at most maxRadians, landing on the target
/// direction rather than overshooting, while its length moves toward |target| by at most
/// maxMagnitudeDelta. A negative maxRadians turns away and stops once exactly opposite.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians,
                        float maxMagnitudeDelta);

/// Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
/// Angle(from, to) signed by which side of `axis` the turn from -> to lies; ties count as +.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

// ---- Rotations -------------------------------------------------------------------------------

/// Rotation of `degrees` about `axis` (normalised here).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
/// Shortest rotation carrying direction `from` onto direction `to`.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);

/// Rotation whose +Z looks along `forward` and whose +Y leans toward `up` (only a hint).
/// Zero forward gives identity; a zero up, or one collinear with forward, gives the shortest
/// rotation from +Z onto forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

/// Rotation from Euler degrees: z about Z first, then x about X, then y about Y, all about the
/// parent's axes (q = qY * qX * qZ).
glm::quat Euler(float x, float y, float z);
glm::quat Euler(const glm::vec3& degrees);
/// Reads Euler degrees back. Each component lies in about [-0.0057, 359.9943]; x comes from
/// [0, 90] or [270, 360). The triple may differ from the one a rotation was built with, so
/// compare rotations rather than triples.
glm::vec3 EulerAngles(const glm::quat& q);

glm::vec3 Forward(const glm::quat& q);
glm::vec3 Right(const glm::quat& q);
glm::vec3 Up(const glm::quat& q);

/// Linear interpolation of the components along the shorter arc, normalised; t clamped to [0, 1].
/// Cheaper than Slerp and, for small steps, as good.
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
/// Spherical interpolation along the shorter arc, t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
/// As Slerp, extrapolating for t outside [0, 1].
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);

/// Angle in degrees between two rotations; q and -q count as the same rotation.
float Angle(const glm::quat& a, const glm::quat& b);
/// Turns `from` toward `to` by at most maxDegrees (negative turns away).
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
/// The engine's rotation equality: dot(a, b) > 1 - 1e-6 (so q and -q do not compare equal).
bool QuatEquals(const glm::quat& a, const glm::quat& b);

// ---- Text ------------------------------------------------------------------------------------

/// Longest text FormatF0 can produce, not counting the terminating zero.
inline constexpr std::size_t kFormatF0MaxLength = 48;

/// Float to text with no decimals the way game scripts expect it: the value is first reduced to
/// 7 significant digits, then rounded half away from zero (2.4999998 -> "3", -2.5 -> "-3");
/// negatives that round to zero print "0". Non-finite values print "NaN", "Infinity", "-Infinity".
std::string FormatF0(float value);
/// Allocation-free form: writes at most n - 1 characters and a terminating zero (when n > 0) and
/// returns the full length of the text, like snprintf.
int FormatF0(float value, char* buffer, std::size_t n);

// ---- Random numbers --------------------------------------------------------------------------
// One generator for the whole engine, seeded from a fixed value until SeedRandom is called.
// Not thread-safe: draw from the main thread.

void SeedRandom(uint32_t seed);
/// Next raw 32-bit draw.
uint32_t RandomBits();
/// [min, max): max is never returned; min == max returns min. Arguments given the wrong way
/// round are swapped (the larger one stays exclusive).
int RandomRange(int min, int max);
/// [min, max], both ends included; arguments given the wrong way round are swapped.
float RandomRange(float min, float max);
/// [0, 1], both ends included.
float RandomValue();

} // namespace engine::Mathf
