// Secondary motion for a hanging chain (a tail, an antenna): each joint trails its animated pose with a springy lag.
#pragma once
#include "engine/core/Component.h"
#include "engine/ik/IkSolver.h"
#include <glm/glm.hpp>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

/// `joints` run from the root of the chain to its tip; each joint's `axis` (local +Y by default) is
/// the direction its segment points. After animation (in the late per-frame step) every joint's
/// direction follows where the animation puts it, as seen from the joint before it as that one now
/// stands, through a damped spring: a joint lags its parent, the tip lags most, and a turn or a jolt
/// of the body (a start, a stop, a landing) ripples down the chain and settles. The twist the clip
/// gives a joint is kept; only the swing lags.
///
/// The spring is stepped in slices of at most 1/120 s, the whole chain slice by slice, so its motion
/// is the same at 20 fps as at 120 and it cannot blow up at a long frame. No joint lags further than `maxAngle` degrees from its
/// animated direction. A time step of zero (a paused game) holds the chain as it is; a jump of the
/// root by more than a metre in one frame (a teleport) snaps it back to the animated pose.
///
/// Designer fields: "joints", "axis" ([0, 1, 0]), "frequency" (4: how many times a second a joint
/// swings back towards its pose), "damping" (0.45: 1 settles without overshoot, lower sways on),
/// "inertia" (2.5: how fast a joint is flung, per metre per second the root's speed changes by),
/// "maxAngle" (70).
class TrailChain : public Component {
public:
    std::vector<Ref<Node>> joints;
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float frequency = 4.0f;
    float damping = 0.45f;
    float inertia = 2.5f;
    float maxAngle = 70.0f;

    /// The longest slice the spring is stepped in, seconds.
    static constexpr float kMaxStep = 1.0f / 120.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    /// One step of `dt` seconds (what LateUpdate does with the frame's delta).
    void Step(float dt);
    /// Forgets the motion: the next step starts from the animated pose at rest.
    void ResetMotion() { m_Started = false; }

    static void Describe(TypeBuilder<TrailChain>& type);

private:
    struct Link {
        IkJoint joint;
        glm::vec3 direction{0.0f, 1.0f, 0.0f};  // where the segment points now, world space
        glm::vec3 velocity{0.0f};               // of the direction's tip, per second
        glm::quat relative{1.0f, 0.0f, 0.0f, 0.0f};  // animated rotation from the joint before it
        glm::quat previous{1.0f, 0.0f, 0.0f, 0.0f};  // the same, last frame
        glm::quat world{1.0f, 0.0f, 0.0f, 0.0f};     // where this frame leaves it
    };
    void Sync();
    std::vector<Link> m_Links;
    glm::quat m_PreviousFrame{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation of the root's parent, last frame
    glm::vec3 m_RootVelocity{0.0f};
    glm::vec3 m_RootPosition{0.0f};
    bool m_Started = false;
};

} // namespace engine
