// The main menu: play, the sound setting, rate us, more games, privacy policy and exit.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>

namespace engine {
class GameObject;
class Slider;
class Text;
} // namespace engine

namespace game {

/// The sound setting is the stored "Mute" value and the engine's global listener volume. The menu
/// applies a stored choice when it starts; a player who never chose keeps whatever volume the run
/// has (a countdown time-out in the house silences it without storing anything).
///
/// Designer fields: "Loading" (the cover shown on play), "soundBtn" (shown while the sound is on),
/// "muteBtn" (shown while it is off), "ProgressText" and "slider" (kept for the scene; nothing
/// reads them).
class Menu : public engine::Component {
public:
    static constexpr const char* kPlayScene = "LevelSelection";

    engine::Ref<engine::GameObject> Loading;
    engine::Ref<engine::GameObject> soundBtn;
    engine::Ref<engine::GameObject> muteBtn;
    engine::Ref<engine::Text> ProgressText;
    engine::Ref<engine::Slider> slider;

    void mute();
    void sound();
    void PlayBtn();
    void ExitBtn();
    void More();
    void RateUs();
    /// Opens the build's privacy-policy address ("privacyPolicyUrl"), https only.
    void PP();

    void Start() override;

private:
    void SetListenerVolume(float volume);
};

} // namespace game
