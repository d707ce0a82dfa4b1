// A designer curve: keys of time, value and tangents, evaluated with cubic Hermite segments.
#pragma once
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    /// Before the first key and after the last the curve holds the end values; no keys gives 0.
    float Evaluate(float time) const;
    const std::vector<CurveKey>& Keys() const { return m_Keys; }
    bool Empty() const { return m_Keys.empty(); }
    float Duration() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time - m_Keys.front().time; }

private:
    std::vector<CurveKey> m_Keys;
};

} // namespace engine
