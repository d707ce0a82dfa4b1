// The settings screen of the menu and the pause panel: music and effects volumes, camera speed, inverted look, resolution.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Slider;
class Text;
class Toggle;
} // namespace engine

namespace game {

class PlayerSettings;

/// Sits on an always-active object; its "Screen" is what shows. Open fills the controls from the
/// world's PlayerSettings without firing their events and shows the screen; each control's change
/// applies at once (a volume is heard, the camera turns at the new speed); Close hides the screen and
/// saves the settings. Without PlayerSettings in the world (a bare test world) the controls change nothing.
///
/// Designer fields: "Screen" (the object shown while open), "MusicSlider", "EffectsSlider" (0..1),
/// "SensitivitySlider" (its range is set to the sensitivity's at Awake), "InvertToggle", and the
/// texts beside the controls "MusicValue", "EffectsValue", "SensitivityValue", "InvertValue", and
/// "RenderScaleValue" (the label of the button that steps through the render scale's choices: "Auto",
/// "100 %", "75 %", "50 %") (all optional).
/// Operations: "Open", "Close", and for the controls' event lists "MusicChanged", "EffectsChanged",
/// "SensitivityChanged", "InvertChanged" (each reads its control) and "NextRenderScale".
class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> Screen;
    engine::Ref<engine::Slider> MusicSlider;
    engine::Ref<engine::Slider> EffectsSlider;
    engine::Ref<engine::Slider> SensitivitySlider;
    engine::Ref<engine::Toggle> InvertToggle;
    engine::Ref<engine::Text> MusicValue;
    engine::Ref<engine::Text> EffectsValue;
    engine::Ref<engine::Text> SensitivityValue;
    engine::Ref<engine::Text> InvertValue;
    engine::Ref<engine::Text> RenderScaleValue;

    void Open();
    void Close();
    bool IsOpen() const;

    void MusicChanged();
    void EffectsChanged();
    void SensitivityChanged();
    void InvertChanged();
    void NextRenderScale();

    void Awake() override;

private:
    PlayerSettings* Settings() const;
    void ShowValues();
};

} // namespace game
