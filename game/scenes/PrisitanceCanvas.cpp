/*
 * Turns events from the scene loader, level selection, pet store and level UI into showing or
 * hiding one overlay. The three level events switch it on, and a finished or failed load switches
 * it off. Connections last only while the component is enabled, and a failed load also brings up a
 * note that a timer hides.
 */
#include "game/scenes/PrisitanceCanvas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/progression/LevelSelection.h"
#include "game/progression/PetStore.h"
#include "game/progression/UIManager.h"
#include "game/scenes/CustomSceneManager.h"

namespace game {

engine::Ref<PrisitanceCanvas> PrisitanceCanvas::instance;

// Set without a check, so the canvas that started last is the one stored.
void PrisitanceCanvas::Start() { instance = this; }

void PrisitanceCanvas::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void PrisitanceCanvas::OnEnable() {
    // The lambdas capture this, and passing this as the owner as well is what lets OnDisable find
    // and remove them.
    CustomSceneManager::OnSceneLoaded.Connect([this](const std::string& name) { OnSceneLoaded(name); }, this);
    CustomSceneManager::OnSceneLoadFailed.Connect([this](const std::string& name) { OnSceneLoadFailed(name); }, this);
    // Every level change shows the overlay until the next scene has loaded.
    LevelSelection::OnLevelStart.Connect([this](int level) { OnLevelStart(level); }, this);
    PetStore::OnPetStoreStart.Connect([this](int cat) { OnPetStoreStart(cat); }, this);
    UIManager::OnLevelNext.Connect([this](int level) { OnLevelNext(level); }, this);
}

void PrisitanceCanvas::OnDisable() {
    // The events are static and can outlive this component. A connection left behind would call
    // into a destroyed object, and enabling again would add a second one. An event connected in
    // OnEnable needs its line here too.
    CustomSceneManager::OnSceneLoaded.DisconnectOwner(this);
    CustomSceneManager::OnSceneLoadFailed.DisconnectOwner(this);
    LevelSelection::OnLevelStart.DisconnectOwner(this);
    PetStore::OnPetStoreStart.DisconnectOwner(this);
    UIManager::OnLevelNext.DisconnectOwner(this);
}

void PrisitanceCanvas::ShowLoading(bool shown) {
    if (engine::GameObject* overlay = loading.Get()) overlay->SetActive(shown);
}

void PrisitanceCanvas::OnSceneLoaded(const std::string&) { ShowLoading(false); }
void PrisitanceCanvas::OnSceneLoadFailed(const std::string& name) {
    // Comes before the note is looked up, so the overlay goes away even when no note is assigned.
    ShowLoading(false);
    engine::GameObject* note = loadFailed.Get();
    if (!note) return;
    note->SetActive(true);
    engine::Log::Info("Shown: scene \"" + name + "\" could not be opened", this);
    // Restarts the countdown: with failures at 0 s and 3 s the note hides at 7 s, where the first
    // timer alone would have hidden it at 4 s. The string must match the operation registered
    // below.
    CancelInvoke("HideLoadFailed");
    Invoke("HideLoadFailed", kLoadFailedSeconds);
}

void PrisitanceCanvas::HideLoadFailed() {
    if (engine::GameObject* note = loadFailed.Get()) note->SetActive(false);
}

void PrisitanceCanvas::OnLevelStart(int) { ShowLoading(true); }
void PrisitanceCanvas::OnPetStoreStart(int) { ShowLoading(true); }
void PrisitanceCanvas::OnLevelNext(int) { ShowLoading(true); }

PURRVALE_REGISTER(PrisitanceCanvas) {
    type.Field("loading", &PrisitanceCanvas::loading);
    type.Field("loadFailed", &PrisitanceCanvas::loadFailed);
    type.Operation("HideLoadFailed", &PrisitanceCanvas::HideLoadFailed);
    type.Operation("OnLevelStart", &PrisitanceCanvas::OnLevelStart);
    type.Operation("OnPetStoreStart", &PrisitanceCanvas::OnPetStoreStart);
    type.Operation("OnLevelNext", &PrisitanceCanvas::OnLevelNext);
}

} // namespace game
