// A keyframed animation: local transforms of the animated object's child nodes over time, plus optional root motion.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyInterpolation : uint8_t { Linear, Hermite };

/// A position or scale key; tangents are per second and only used by Hermite segments.
struct Vec3Key {
    float time = 0.0f;
    glm::vec3 value{0.0f};
    glm::vec3 inTangent{0.0f};
    glm::vec3 outTangent{0.0f};
};

struct RotationKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The keys of one node, named by its path from the animator's object ("" is the object itself).
struct ClipTrack {
    std::string path;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<Vec3Key> position;
    std::vector<RotationKey> rotation;  // always spherical between keys
    std::vector<Vec3Key> scale;
};

class AnimationClip {
public:
    /// Builds a clip from its file's document (format: content/animation/README.md). On bad data returns
    /// null and sets `error` to "LABEL: PLACE: what is wrong".
    static std::unique_ptr<AnimationClip> Parse(const nlohmann::json& document, std::string name, std::string_view label,
                                                std::string& error);

    const std::string& Name() const { return m_Name; }
    float Length() const { return m_Length; }
    bool Loop() const { return m_Loop; }
    const std::vector<ClipTrack>& Tracks() const { return m_Tracks; }

    bool HasRootMotion() const { return m_RootKind != RootKind::None; }
    /// How the root moves while the clip plays from time `from` to time `to` (seconds; when `loop` is set the
    /// times may lie outside one loop and whole loops count). `position` is in the object's own frame as it
    /// stood at `from`; `rotation` is the turn relative to that frame. Playing backwards gives the inverse.
    void RootDelta(float from, float to, bool loop, glm::vec3& position, glm::quat& rotation) const;

    /// Value of a key list at `time`; before the first key and after the last the end values hold.
    static glm::vec3 Sample(const std::vector<Vec3Key>& keys, float time, KeyInterpolation interpolation);
    static glm::quat Sample(const std::vector<RotationKey>& keys, float time);

private:
    enum class RootKind : uint8_t { None, Velocity, Keyed };

    /// Delta over [a, b] with 0 <= a <= b <= length.
    void RootSegment(float a, float b, glm::vec3& position, glm::quat& rotation) const;
    glm::quat RootRotationAt(float t) const;

    std::string m_Name;
    float m_Length = 1.0f;
    bool m_Loop = false;
    std::vector<ClipTrack> m_Tracks;

    RootKind m_RootKind = RootKind::None;
    glm::vec3 m_RootVelocity{0.0f};         // Velocity: metres per second in the object's frame
    glm::vec3 m_RootAngularVelocity{0.0f};  // Velocity: Euler degrees per second
    std::vector<Vec3Key> m_RootPosition;    // Keyed: root position in the frame the clip starts in
    std::vector<Vec3Key> m_RootEuler;       // Keyed: root Euler degrees, interpolated as angles
    KeyInterpolation m_RootInterpolation = KeyInterpolation::Linear;
};

} // namespace engine
