// A watcher: faces its target every frame and fills a detection meter while the cat is inside its volume; a full meter fails the mission.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

namespace game {

/// The meter is `Filler`'s fill amount: it rises by a tenth per second of game time while `fill` (a
/// collider tagged "Cat" is inside), so ten seconds in view from empty fill it, and falls at the
/// same rate otherwise. `Filler`'s parent is the meter's container, shown while the cat is inside.
/// When the meter is full: the mission fails, the game freezes (time scale 0) and this watcher's
/// object is switched off.
///
/// Designer fields: "Target", "Filler" (both required).
class LookAt : public engine::Component {
public:
    static constexpr const char* kCatTag = "Cat";
    static constexpr float kRate = 0.1f;

    bool fill = false;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<engine::Image> Filler;

    /// Turns this object so its forward points at the target (pitch included).
    void LookAt_();

    void Update() override;
    void OnTriggerEnter(engine::Component& other) override;
    void OnTriggerExit(engine::Component& other) override;

private:
    void ShowMeter(bool shown);
    bool m_Warned = false;
};

} // namespace game
