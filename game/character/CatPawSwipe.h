// The cat's paw swipe: on "Swipe" a front paw bats forward and knocks the light bodies within its reach away.
#pragma once
#include "engine/core/LayerMask.h"
#include "game/character/CatAction.h"
#include <string>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace game {

/// Listens to the "Swipe" button (see CatAction for when it acts). A swipe sets the animator's
/// "Swipe" trigger, plays `Clip` on the AudioSource of this object and, `HitDelay` seconds later (the paw at its furthest), finds the colliders of `Layers` in a sphere of
/// `Radius` centred `Reach` ahead of the cat and `PawHeight` above its feet (both scaled with the
/// cat). Every moving body among them in front of the cat, not kinematic and of at most `MaxMass`,
/// gets a velocity change forward and a little up (`Lift`): `Push` newton-seconds through its mass,
/// but never more than `MaxSpeed`, so a pen does not fly further than a cup. Heavier things, walls
/// and furniture stay where they are. The next swipe waits `Cooldown` seconds of game time.
///
/// Designer fields: "Cooldown" (0.7 s), "HitDelay" (0.15 s), "Reach" (0.3 m), "PawHeight" (0.25 m),
/// "Radius" (0.25 m), "Push" (0.6 N s), "MaxSpeed" (2.5 m/s), "MaxMass" (1 kg), "Lift" (0.3),
/// "Layers" (Default, Props, SmallProps), "Clip" ("swipe"), "Volume" (0.8). Operation "Swipe".
class CatPawSwipe : public CatAction {
public:
    float Cooldown = 0.7f;
    float HitDelay = 0.15f;
    float Reach = 0.3f;
    float PawHeight = 0.25f;
    float Radius = 0.25f;
    float Push = 0.6f;
    float MaxSpeed = 2.5f;
    float MaxMass = 1.0f;
    float Lift = 0.3f;
    engine::LayerMask Layers;
    std::string Clip = "swipe";
    float Volume = 0.8f;

    CatPawSwipe();

    /// Starts a swipe unless the last one is less than `Cooldown` ago; true when it did.
    bool TrySwipe();
    void Swipe() { TrySwipe(); }
    int Swipes() const { return m_Count; }
    /// How many bodies the last swipe's paw knocked.
    int LastHits() const { return m_LastHits; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Strike();

    int m_Count = 0;
    int m_LastHits = 0;
    double m_StrikeAt = 0.0;
    bool m_StrikePending = false;
    // Kept to reuse their storage: a swipe allocates nothing once the first has run.
    std::vector<engine::Collider*> m_Touching;
    std::vector<engine::Rigidbody*> m_Knocked;
};

} // namespace game
