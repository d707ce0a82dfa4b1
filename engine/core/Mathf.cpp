#include "engine/core/Mathf.h"
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::Mathf {

namespace {

// Lengths at or below this count as zero for directions (the same cut as Normalize).
constexpr float kTinyLength = 1e-5f;
// Sine of the angle below which two unit directions are treated as (anti)parallel.
constexpr float kParallelSine = 1e-6f;

// A unit vector perpendicular to the unit vector v: crossing with the basis axis v leans on
// least keeps the cross product well away from zero.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
    glm::vec3 a = glm::abs(v);
    glm::vec3 axis = (a.x <= a.y && a.x <= a.z) ? glm::vec3(1, 0, 0)
                     : (a.y <= a.z)             ? glm::vec3(0, 1, 0)
                                                : glm::vec3(0, 0, 1);
    return glm::normalize(glm::cross(v, axis));
}

} // namespace

// ---- Scalars ---------------------------------------------------------------------------------

float Clamp01(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

float MoveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + Sign(d) * maxDelta;
}

float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Epsilon() {
    // Doubling the smallest subnormal gives zero only when subnormal inputs are read as zero or
    // subnormal results are flushed; volatile keeps the test at run time, in the caller's mode.
    volatile float smallest = std::numeric_limits<float>::denorm_min();
    float doubled = smallest * 2.0f;
    return doubled == 0.0f ? std::numeric_limits<float>::min() : std::numeric_limits<float>::denorm_min();
}

bool Approximately(float a, float b) {
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Round(float value) {
    // Done by hand in double so the result does not depend on the current rounding mode, and
    // value - floor(value) is exact.
    double v = value;
    double down = std::floor(v);
    double fraction = v - down;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0)) down += 1.0;
    return static_cast<float>(down);
}

int RoundToInt(float value) {
    double r = Round(value);
    if (std::isnan(r)) return 0;
    // Out-of-range values saturate rather than invoking an undefined conversion.
    if (r >= 2147483647.0) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// ---- Vectors ---------------------------------------------------------------------------------

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

glm::vec3 Normalize(const glm::vec3& v) {
    float length = glm::length(v);
    if (length > kTinyLength) return v / length;
    return glm::vec3(0.0f);
}

bool VecEquals(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    glm::vec3 v = target - current;
    float s = glm::dot(v, v);
    if (s == 0.0f || (maxDelta >= 0.0f && s <= maxDelta * maxDelta)) return target;
    return current + v / std::sqrt(s) * maxDelta;
}

glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians,
                        float maxMagnitudeDelta) {
    float currentLength = glm::length(current);
    float targetLength = glm::length(target);
    // A zero vector has no direction to turn; treat it as a point instead.
    if (currentLength <= kTinyLength || targetLength <= kTinyLength)
        return MoveTowards(current, target, maxMagnitudeDelta);

    glm::vec3 from = current / currentLength;
    glm::vec3 to = target / targetLength;
    float angle = std::acos(Clamp(glm::dot(from, to), -1.0f, 1.0f));
    float length = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);

    if (maxRadians >= angle) {
        // Land on the target direction itself; returning target keeps it bit-exact when the
        // length arrives too.
        if (length == targetLength) return target;
        return to * length;
    }
    if (maxRadians <= angle - kPi) return -to * length;

    glm::vec3 axis = glm::cross(from, to);
    float sine = glm::length(axis);
    axis = sine <= kParallelSine ? AnyPerpendicular(from) : axis / sine;
    // axis is perpendicular to from, so the general rotation formula loses its axial term.
    glm::vec3 direction = from * std::cos(maxRadians) + glm::cross(axis, from) * std::sin(maxRadians);
    return direction * length;
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
    float den = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (den < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(from, to) / den, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

// ---- Rotations -------------------------------------------------------------------------------

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalize(axis));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 a = Normalize(from);
    glm::vec3 b = Normalize(to);
    if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
    float d = glm::dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Half a turn: every perpendicular axis is as short as any other.
        glm::vec3 axis = AnyPerpendicular(a);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    // (1 + cos a, sin a * axis) is the half-angle rotation scaled by 2 cos(a / 2); normalising
    // removes the scale without any trigonometry.
    glm::vec3 c = glm::cross(a, b);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float forwardLength = glm::length(forward);
    if (forwardLength <= kTinyLength) return glm::quat(1, 0, 0, 0);
    glm::vec3 zAxis = forward / forwardLength;

    glm::vec3 xAxis = glm::cross(up, zAxis);
    float xLength = glm::length(xAxis);
    float upLength = glm::length(up);
    if (upLength <= kTinyLength || xLength <= kParallelSine * upLength)
        return FromToRotation(glm::vec3(0, 0, 1), zAxis);
    xAxis /= xLength;
    glm::vec3 yAxis = glm::cross(zAxis, xAxis);
    // Columns are the images of the local axes.
    return glm::normalize(glm::quat_cast(glm::mat3(xAxis, yAxis, zAxis)));
}

glm::quat Euler(float x, float y, float z) {
    glm::quat qx = glm::angleAxis(x * kDeg2Rad, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(y * kDeg2Rad, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(z * kDeg2Rad, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::quat Euler(const glm::vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

glm::vec3 EulerAngles(const glm::quat& q) {
    // Worked in double: near x = +-90 the y and z terms are small differences, and the extra
    // precision keeps what is read back a faithful decomposition of the float rotation given.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0.0) return glm::vec3(0.0f);
    w /= n; x /= n; y /= n; z /= n;

    // Entries of R = Ry(y) Rx(x) Rz(z), row then column:
    // r12 = -sin x, r02 = sin y cos x, r22 = cos y cos x, r10 = cos x sin z, r11 = cos x cos z.
    double r00 = 1.0 - 2.0 * (y * y + z * z);
    double r01 = 2.0 * (x * y - w * z);
    double r02 = 2.0 * (x * z + w * y);
    double r10 = 2.0 * (x * y + w * z);
    double r11 = 1.0 - 2.0 * (x * x + z * z);
    double r12 = 2.0 * (y * z - w * x);
    double r22 = 1.0 - 2.0 * (x * x + y * y);

    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    double ex = std::atan2(-r12, cosX);
    double ey, ez;
    if (cosX > 1e-6) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Looking straight up or down only y - z (or y + z) is defined; put it all in y.
        ez = 0.0;
        ey = -r12 > 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
    }

    // Wrap into [0, 360) with a ten-thousandth of a radian of slack on each side, so values a
    // hair below zero are read as such instead of as almost a full turn.
    constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
    constexpr double kSlack = 1e-4 * kRadToDeg;
    auto wrap = [&](double radians) {
        double degrees = radians * kRadToDeg;
        if (degrees < -kSlack) degrees += 360.0;
        else if (degrees > 360.0 - kSlack) degrees -= 360.0;
        return static_cast<float>(degrees);
    };
    return glm::vec3(wrap(ex), wrap(ey), wrap(ez));
}

glm::vec3 Forward(const glm::quat& q) { return q * glm::vec3(0, 0, 1); }
glm::vec3 Right(const glm::quat& q) { return q * glm::vec3(1, 0, 0); }
glm::vec3 Up(const glm::quat& q) { return q * glm::vec3(0, 1, 0); }

glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
    t = Clamp01(t);
    const glm::quat to = glm::dot(a, b) < 0.0f ? -b : b;
    const glm::quat q(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t);
    const float length = glm::length(q);
    return length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    // The end points come back as given (not negated) so callers can land on them exactly.
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    float d = glm::dot(a, b);
    glm::quat end = b;
    if (d < 0.0f) {
        d = -d;
        end = -b;
    }
    if (d > 1.0f - 1e-6f) return glm::normalize(a * (1.0f - t) + end * t);
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return glm::normalize(a * wa + end * wb);
}

float Angle(const glm::quat& a, const glm::quat& b) {
    float d = std::fabs(glm::dot(a, b));
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

bool QuatEquals(const glm::quat& a, const glm::quat& b) { return glm::dot(a, b) > 1.0f - 1e-6f; }

// ---- Text ------------------------------------------------------------------------------------

namespace {

// Writes the text for FormatF0 into out (room for kFormatF0MaxLength characters), returns length.
int WriteF0(float value, char* out) {
    auto put = [out](const char* text) {
        std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return static_cast<int>(length);
    };
    if (std::isnan(value)) return put("NaN");
    if (std::isinf(value)) return put(value > 0.0f ? "Infinity" : "-Infinity");

    // Seven significant digits, correctly rounded from the exact binary value: "d.dddddde+XX".
    char scientific[32];
    std::to_chars_result written = std::to_chars(scientific, scientific + sizeof scientific,
                                                 std::fabs(value), std::chars_format::scientific, 6);
    const char digits[7] = {scientific[0], scientific[2], scientific[3], scientific[4],
                            scientific[5], scientific[6], scientific[7]};
    int exponent = 0;
    std::from_chars(scientific + 10, written.ptr, exponent);
    if (scientific[9] == '-') exponent = -exponent;

    // Integer digits go in after one spare slot that a carry out of the top digit can use.
    char integer[kFormatF0MaxLength];
    int first = 1;
    int end = 1;
    int integerDigits = exponent + 1;
    bool roundUp = false;
    if (integerDigits <= 0) {
        roundUp = integerDigits == 0 && digits[0] >= '5';
    } else {
        for (int i = 0; i < integerDigits; ++i) integer[end++] = i < 7 ? digits[i] : '0';
        roundUp = integerDigits < 7 && digits[integerDigits] >= '5';
    }
    if (roundUp) {
        int i = end - 1;
        for (; i >= first && integer[i] == '9'; --i) integer[i] = '0';
        if (i >= first) {
            ++integer[i];
        } else {
            integer[--first] = '1';
        }
    }
    if (end == first) integer[end++] = '0';

    bool zero = end - first == 1 && integer[first] == '0';
    int length = 0;
    if (std::signbit(value) && !zero) out[length++] = '-';
    std::memcpy(out + length, integer + first, static_cast<std::size_t>(end - first));
    return length + (end - first);
}

} // namespace

std::string FormatF0(float value) {
    char text[kFormatF0MaxLength];
    int length = WriteF0(value, text);
    return std::string(text, static_cast<std::size_t>(length));
}

int FormatF0(float value, char* buffer, std::size_t n) {
    char text[kFormatF0MaxLength];
    int length = WriteF0(value, text);
    if (n > 0) {
        std::size_t copied = std::min(static_cast<std::size_t>(length), n - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return length;
}

// ---- Random numbers --------------------------------------------------------------------------

namespace {

// xorshift128: small, fast and good enough for gameplay; never all-zero after seeding.
struct RandomState {
    uint32_t s[4];
};

RandomState Seeded(uint32_t seed) {
    RandomState state;
    state.s[0] = seed;
    for (uint32_t i = 1; i < 4; ++i)
        state.s[i] = 1812433253u * (state.s[i - 1] ^ (state.s[i - 1] >> 30)) + i;
    return state;
}

RandomState g_Random = Seeded(5489u);

} // namespace

void SeedRandom(uint32_t seed) { g_Random = Seeded(seed); }

uint32_t RandomBits() {
    uint32_t t = g_Random.s[0] ^ (g_Random.s[0] << 11);
    g_Random.s[0] = g_Random.s[1];
    g_Random.s[1] = g_Random.s[2];
    g_Random.s[2] = g_Random.s[3];
    g_Random.s[3] = g_Random.s[3] ^ (g_Random.s[3] >> 19) ^ t ^ (t >> 8);
    return g_Random.s[3];
}

float RandomValue() {
    // 24 bits over 2^24 - 1 steps: every step is exact in float and both 0 and 1 are reachable.
    return static_cast<float>(RandomBits() >> 8) / 16777215.0f;
}

int RandomRange(int min, int max) {
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint64_t offset = (static_cast<uint64_t>(RandomBits()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

float RandomRange(float min, float max) {
    if (min > max) std::swap(min, max);
    float t = RandomValue();
    // Weighted sum rather than min + (max - min) * t: no overflow for ranges wider than FLT_MAX,
    // and t = 0 or 1 gives the bound exactly; the clamp covers rounding in between.
    return Clamp(min * (1.0f - t) + max * t, min, max);
}

} // namespace engine::Mathf
