/*
 * Carries out the main menu's button actions by passing them to the saved progress, the audio
 * system, the scene loader and the platform helpers. The sound buttons and Start share mute and
 * sound, which keep the stored choice, the two icons and the listener volume in step. PlayBtn
 * leaves the menu by unloading the loader's current scene and then asking for level selection.
 */
#include "game/scenes/Menu.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/QuitRequest.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/ScreenHitReporter.h"
#include "game/progression/SavedProgress.h"
#include "game/scenes/BuildSettings.h"
#include "game/scenes/CustomSceneManager.h"

namespace game {

namespace {
// An unset or destroyed reference is skipped, so the scene may leave these fields empty.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}
} // namespace

void Menu::Start() {
    const int setting = SavedProgress::Mute();
    // Reuses the button handlers, which store the same value again but also set the icons and the
    // volume. A setting that matches neither constant changes nothing.
    if (setting == SavedProgress::kMuted) mute();
    else if (setting == SavedProgress::kSoundOn) sound();
    ScreenHitReporter::Report(ScreenHitReporter::kMainMenuScreen);
}

void Menu::SetListenerVolume(float volume) {
    if (auto* audio = GetWorld().Service<engine::AudioSystem>()) audio->SetListenerVolume(volume);
    else engine::Log::Warning("Menu: no audio system to set the volume of", this);
}

// The choice is stored before the volume is touched, so it is kept even when there is no audio
// system.
void Menu::mute() {
    SavedProgress::SetMute(SavedProgress::kMuted);
    Show(soundBtn, false);
    Show(muteBtn, true);
    SetListenerVolume(0.0f);
}

void Menu::sound() {
    SavedProgress::SetMute(SavedProgress::kSoundOn);
    Show(soundBtn, true);
    Show(muteBtn, false);
    SetListenerVolume(1.0f);
}

void Menu::PlayBtn() {
    // Back home from a paused level the game is still slowed down.
    GetWorld().GetClock().SetTimeScale(1.0f);
    Show(Loading, true);
    CustomSceneManager* loader = CustomSceneManager::instance.Get();
    // Checked before the unload, so without a loader the current scene stays loaded.
    if (!loader) {
        engine::Log::Error("Menu: no scene loader in the base scene to open level selection", this);
        return;
    }
    // The unload comes before the load request, while currentScene still names the scene being
    // left.
    if (auto* scenes = GetWorld().Service<engine::SceneManager>()) scenes->UnloadScene(loader->currentScene);
    loader->LoadSceneAsync(kPlayScene);
}

void Menu::ExitBtn() { engine::RequestQuit(); }

void Menu::More() { AddsCalling::More_Games(); }

void Menu::RateUs() { AddsCalling::Show_Rating(); }

void Menu::PP() {
    const std::string url = BuildSettings::InWorld(BuildSettings::kPrivacyPolicyUrl);
    // A build with no address set makes the button do nothing.
    if (url.empty()) return;
    engine::OpenUrl(url);  // refuses (and logs) anything but https
}

PURRVALE_REGISTER(Menu) {
    type.Field("Loading", &Menu::Loading);
    type.Field("soundBtn", &Menu::soundBtn);
    type.Field("muteBtn", &Menu::muteBtn);
    type.Field("ProgressText", &Menu::ProgressText);
    type.Field("slider", &Menu::slider);
    type.Operation("mute", &Menu::mute);
    type.Operation("sound", &Menu::sound);
    type.Operation("PlayBtn", &Menu::PlayBtn);
    type.Operation("ExitBtn", &Menu::ExitBtn);
    type.Operation("More", &Menu::More);
    type.Operation("RateUs", &Menu::RateUs);
    type.Operation("PP", &Menu::PP);
}

} // namespace game
