// The skateboard's launcher: each press sends a homing missile at the next target of the shared list, and a second later plays its effect and shakes the camera.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/PrefabRef.h"
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class CameraShaker;

/// Sits on the object tagged "Shooter" (missiles start where it is, turned as it is). Shoot: a
/// second later, always, Wait shakes ShakeOye's camera for 0.8 s and plays MeWowPartical's particles
/// and sound. Unless MissileLimit missiles are already counted, it takes the next target of the
/// TargetChanger (Targets[ShootCount], then ShootCount + 1), puts a copy of Target_ on it as the aim
/// marker and launches a copy of Miss. A press with no target left in the list (past its end, or an
/// empty entry) launches nothing and uses no entry up.
class ShootImprovedTracer : public engine::Component {
public:
    static constexpr float kWaitSeconds = 1.0f;
    static constexpr float kShakeSeconds = 0.8f;

    /// The shooter that started last.
    static engine::Ref<ShootImprovedTracer> instacne;

    engine::Ref<engine::GameObject> TargetObject;
    engine::PrefabRef Miss;
    engine::PrefabRef Target_;
    engine::Ref<engine::GameObject> SelectedObject;
    int MissileLimit = 1;
    int MissileCount = 0;
    std::vector<engine::Ref<engine::GameObject>> Missiles;
    engine::Ref<CameraShaker> ShakeOye;
    engine::Ref<engine::GameObject> NewTarget;
    engine::Ref<engine::GameObject> MeWowPartical;

    void Start() override;
    void Update() override;

    void Shoot();
    void Wait();

private:
    void CountMissiles();
};

} // namespace game
