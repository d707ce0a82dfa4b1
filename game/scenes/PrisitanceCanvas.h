// The base scene's persistent canvas: shows the loading overlay on a level change until the next scene has loaded.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>

namespace engine {
class GameObject;
}

namespace game {

/// The level events are raised after the old scene is gone, so the overlay has to live in the base
/// scene to be there at all. Scene changes that raise no level event (splash, back to the menu,
/// play from the menu) leave it hidden.
///
/// Designer field: "loading" (the overlay).
class PrisitanceCanvas : public engine::Component {
public:
    static engine::Ref<PrisitanceCanvas> instance;

    engine::Ref<engine::GameObject> loading;
    /// Shown for a few seconds when a scene could not be loaded.
    engine::Ref<engine::GameObject> loadFailed;
    static constexpr float kLoadFailedSeconds = 4.0f;

    /// A background load has finished: hides the overlay.
    void OnSceneLoaded(const std::string& name);
    /// A background load failed: hides the overlay and shows the failure note.
    void OnSceneLoadFailed(const std::string& name);
    void HideLoadFailed();
    // The level events; their argument is not used.
    void OnLevelStart(int index);
    void OnPetStoreStart(int CatIndex);
    void OnLevelNext(int index);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowLoading(bool shown);
};

} // namespace game
