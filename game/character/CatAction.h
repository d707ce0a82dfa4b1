// What the cat's button actions (meow, paw swipe) share: the parts they drive, who may act, and the cooldown.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include <string_view>

namespace engine {
class Animator;
class AudioSource;
} // namespace engine

namespace game {

class ControllerInputManager;

/// Base of CatMeow and CatPawSwipe, on the cat's root beside its Animator, AudioSource and
/// ControllerInputManager. A button acts only for the game manager's current player (not the store's
/// cats, a skateboard rider or a cut-scene's actor, which carry the same parts), while its input reader
/// is enabled with control on and the game is neither paused nor frozen.
class CatAction : public engine::Component {
public:
    /// Below this time scale the game stands still for the player (paused at 0.001, the guide and a
    /// caught cat at 0).
    static constexpr float kActingTimeScale = 0.5f;

    void Start() override;

protected:
    CatAction(engine::ButtonId button, std::string_view trigger) : m_Button(button), m_TriggerName(trigger) {}

    /// The button went down this frame and the player may act.
    bool Pressed() const;
    /// False while the last action is less than `cooldown` ago; otherwise starts a new cooldown.
    bool Begin(float cooldown);
    /// Sets the animator's trigger and plays `clip` once on the AudioSource (when there are both).
    void Show(std::string_view clip, float volume);
    /// Reads `clip` on the AudioSource's system now rather than at the first action.
    void Preload(std::string_view clip) const;

private:
    engine::ButtonId m_Button;
    std::string_view m_TriggerName;
    int m_Trigger = 0;
    double m_Ready = 0.0;
    bool m_Acted = false;
    engine::Ref<engine::AudioSource> m_Voice;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<ControllerInputManager> m_Reader;
};

} // namespace game
