/*
 * Moves values between the screen's controls and the world's PlayerSettings. Open copies the
 * settings into the controls, each change handler copies its one control back, and Close saves.
 * Every one of those paths except Close ends by refreshing the labels through ShowValues.
 * Controls, labels and the settings service are each tested before use, so a scene may wire only
 * some of them.
 */
#include "game/scenes/SettingsPanel.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/progression/PlayerSettings.h"
#include <cmath>
#include <cstdio>

namespace game {

namespace {

void ShowPercent(const engine::Ref<engine::Text>& label, float value) {
    engine::Text* text = label.Get();
    if (!text) return;
    char shown[16];
    // Rounds rather than truncates: 0.756 gives 75.6 and shows "76 %", where a plain cast would
    // show 75. The doubled percent sign prints one.
    std::snprintf(shown, sizeof shown, "%d %%", static_cast<int>(std::lround(value * 100.0f)));
    text->SetText(shown);
}

} // namespace

// Fetched afresh on each call and null in a world without the service, so callers must test it.
PlayerSettings* SettingsPanel::Settings() const { return GetWorld().Service<PlayerSettings>(); }

void SettingsPanel::Awake() {
    if (engine::Slider* s = SensitivitySlider.Get()) {
        // Taking the limits from PlayerSettings keeps the slider's range the same as the
        // setting's.
        s->SetMinValue(PlayerSettings::kMinSensitivity);
        s->SetMaxValue(PlayerSettings::kMaxSensitivity);
    }
}

// The screen's own active flag is the only record of being open, so nothing else has to be kept in
// step. No screen counts as closed.
bool SettingsPanel::IsOpen() const {
    const engine::GameObject* screen = Screen.Get();
    return screen && screen->ActiveSelf();
}

void SettingsPanel::Open() {
    if (const PlayerSettings* settings = Settings()) {
        const PlayerSettings::Values& v = settings->Get();
        // A notifying setter could run the change handlers halfway through the filling and write
        // the values straight back.
        if (engine::Slider* s = MusicSlider.Get()) s->SetValueWithoutNotify(v.musicVolume);
        if (engine::Slider* s = EffectsSlider.Get()) s->SetValueWithoutNotify(v.effectsVolume);
        if (engine::Slider* s = SensitivitySlider.Get()) s->SetValueWithoutNotify(v.cameraSensitivity);
        if (engine::Toggle* t = InvertToggle.Get()) t->SetIsOnWithoutNotify(v.invertLook);
    }
    // The silent setters trigger no handler, so the labels are refreshed here, before the screen
    // appears with old text.
    ShowValues();
    if (engine::GameObject* screen = Screen.Get()) screen->SetActive(true);
}

void SettingsPanel::Close() {
    if (engine::GameObject* screen = Screen.Get()) screen->SetActive(false);
    // The change handlers only alter the settings in memory; this is the panel's one call to Save.
    // The screen is hidden even when there are no settings.
    if (PlayerSettings* settings = Settings()) settings->Save();
}

// The first four labels read their controls, so they follow a slider even in a world without
// settings. The render scale has no control holding its value and is read from the settings
// instead.
void SettingsPanel::ShowValues() {
    if (const engine::Slider* s = MusicSlider.Get()) ShowPercent(MusicValue, s->Value());
    if (const engine::Slider* s = EffectsSlider.Get()) ShowPercent(EffectsValue, s->Value());
    if (const engine::Slider* s = SensitivitySlider.Get(); s && SensitivityValue.Get()) {
        char shown[16];
        // Two decimals and a suffix: 1.5 shows as "1.50x".
        std::snprintf(shown, sizeof shown, "%.2fx", static_cast<double>(s->Value()));
        SensitivityValue.Get()->SetText(shown);
    }
    if (const engine::Toggle* t = InvertToggle.Get(); t && InvertValue.Get()) InvertValue.Get()->SetText(t->IsOn() ? "On" : "Off");
    if (engine::Text* label = RenderScaleValue.Get()) {
        const PlayerSettings* settings = Settings();
        const int percent = settings ? settings->Get().renderScale : PlayerSettings::kAutoRenderScale;
        // "Auto" stays in the buffer when the automatic value is set or there are no settings; a
        // fixed scale of 75 overwrites it with "75 %".
        char shown[16] = "Auto";
        if (percent != PlayerSettings::kAutoRenderScale) std::snprintf(shown, sizeof shown, "%d %%", percent);
        label->SetText(shown);
    }
}

void SettingsPanel::MusicChanged() {
    const engine::Slider* s = MusicSlider.Get();
    // Both the service and the slider must exist for a write, but the labels are refreshed either
    // way. The other handlers that read a control work the same way.
    if (PlayerSettings* settings = Settings(); settings && s) settings->SetMusicVolume(s->Value());
    ShowValues();
}

void SettingsPanel::EffectsChanged() {
    const engine::Slider* s = EffectsSlider.Get();
    if (PlayerSettings* settings = Settings(); settings && s) settings->SetEffectsVolume(s->Value());
    ShowValues();
}

void SettingsPanel::SensitivityChanged() {
    const engine::Slider* s = SensitivitySlider.Get();
    if (PlayerSettings* settings = Settings(); settings && s) settings->SetCameraSensitivity(s->Value());
    ShowValues();
}

void SettingsPanel::InvertChanged() {
    const engine::Toggle* t = InvertToggle.Get();
    if (PlayerSettings* settings = Settings(); settings && t) settings->SetInvertLook(t->IsOn());
    ShowValues();
}

void SettingsPanel::NextRenderScale() {
    // Steps from the stored scale, as the button holds no value of its own; PlayerSettings decides
    // which choice follows.
    if (PlayerSettings* settings = Settings()) settings->SetRenderScale(PlayerSettings::NextRenderScale(settings->Get().renderScale));
    ShowValues();
}

PURRVALE_REGISTER(SettingsPanel) {
    type.Field("Screen", &SettingsPanel::Screen);
    type.Field("MusicSlider", &SettingsPanel::MusicSlider);
    type.Field("EffectsSlider", &SettingsPanel::EffectsSlider);
    type.Field("SensitivitySlider", &SettingsPanel::SensitivitySlider);
    type.Field("InvertToggle", &SettingsPanel::InvertToggle);
    type.Field("MusicValue", &SettingsPanel::MusicValue);
    type.Field("EffectsValue", &SettingsPanel::EffectsValue);
    type.Field("SensitivityValue", &SettingsPanel::SensitivityValue);
    type.Field("InvertValue", &SettingsPanel::InvertValue);
    type.Field("RenderScaleValue", &SettingsPanel::RenderScaleValue);
    type.Operation("Open", &SettingsPanel::Open);
    type.Operation("Close", &SettingsPanel::Close);
    type.Operation("MusicChanged", &SettingsPanel::MusicChanged);
    type.Operation("EffectsChanged", &SettingsPanel::EffectsChanged);
    type.Operation("SensitivityChanged", &SettingsPanel::SensitivityChanged);
    type.Operation("InvertChanged", &SettingsPanel::InvertChanged);
    type.Operation("NextRenderScale", &SettingsPanel::NextRenderScale);
}

} // namespace game
