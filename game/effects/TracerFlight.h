// The flight every homing missile shares: a fixed step forward each frame, turning towards an aim point after a while, a hit distance and a lifetime.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/PrefabRef.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Base of Improved_Tracer, Missile and Tracer. Each frame the missile moves `Speed` / 100 units along
/// its forward axis (per frame, so its speed follows the frame rate) and, once `Timer` has passed
/// `TimeTillTrack`, turns towards `Target` by the share frame time x `LookSpeed` of the way.
///
/// A missile on an object tagged "Missile" is counted by the shooters from its enabling until its
/// object goes (dying missiles included).
class TracerFlight : public engine::Component {
public:
    static constexpr const char* kTag = "Missile";

    float Speed = 10.0f;
    int LookSpeed = 2;
    float TimeTillTrack = 0.3f;
    float Timer = 0.0f;
    float DistanceTillStopLooking = 0.5f;
    float CalculatedDistance = 0.0f;
    glm::vec3 Target{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::PrefabRef Explosion;
    bool stopTurning = false;
    int TimeTillExpire = 8;
    bool Die = false;

    /// The objects of the missiles counted now, in the order they were launched.
    static const std::vector<engine::Ref<engine::GameObject>>& InFlight();

    void OnEnable() override;
    void OnDisable() override;

protected:
    TracerFlight() = default; // only the missiles themselves are placed

    /// One forward step of Speed / 100 along the missile's own forward axis.
    void StepForward();
    /// After TimeTillTrack and until stopTurning: targetRotation looks at Target; the missile turns
    /// towards it by `deltaTime` x LookSpeed.
    void TurnTowardsTarget(float deltaTime);
    /// A copy of Explosion where the missile is, turned as it is.
    void SpawnExplosion();
    /// Whether a contact with `other` stops the missile: triggers (speed zones, pick-up volumes) never do.
    static bool IsSolid(const engine::Component& other);

private:
    static std::vector<engine::Ref<engine::GameObject>> s_InFlight;
    bool m_Counted = false;
};

} // namespace game
