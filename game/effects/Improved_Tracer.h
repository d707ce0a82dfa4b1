// The homing missile of the skateboard levels: chases the marker on its target, switches the target off on reaching it, and explodes.
#pragma once
#include "game/effects/TracerFlight.h"
#include <string>

namespace game {

/// Made by ShootImprovedTracer. At start it takes the shooter (the object tagged "Shooter") and the
/// shooter's latest marker and target. Each frame: its age grows; past TimeTillExpire it gives up; the
/// aim point follows the marker; it steps forward and turns (TracerFlight); closer to the aim point
/// than DistanceTillStopLooking it has hit. Touching its target is a hit too; touching any other solid
/// first is an obstruction that switches nothing off. Without a shooter it gives up.
///
/// A hit switches off the missile's own target. Whatever ends it, it explodes once where it is, stops,
/// hides its look, and goes away with its marker one second later (still counted by the shooter until
/// then). A missile whose marker has gone ends the same way rather than flying on.
class Improved_Tracer : public TracerFlight {
public:
    static constexpr const char* kShooterTag = "Shooter";
    /// How long a missile that has ended stays (counted) before it goes.
    static constexpr float kDyingSeconds = 1.0f;

    /// The missile launched last.
    static engine::Ref<Improved_Tracer> instance;

    engine::Ref<engine::GameObject> Shooter;
    engine::Ref<engine::GameObject> TargetObject;
    engine::Ref<engine::GameObject> SelectedObject;

    bool HasExploded() const { return m_Exploded; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Component& other) override { Touch(other); }
    void OnCollisionEnter(engine::Component& other) override { Touch(other); }

private:
    void Touch(engine::Component& other);
    void HitTarget();
    void End();
    std::string TargetName() const;

    bool m_Exploded = false;
};

} // namespace game
