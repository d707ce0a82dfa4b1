// The splash screen's timer: four seconds after it is enabled the main menu replaces the splash.
#pragma once
#include "engine/core/Component.h"

namespace game {

class splash : public engine::Component {
public:
    static constexpr float kDelay = 4.0f;
    static constexpr const char* kNextScene = "Menu";

    /// Unloads the loader's current scene and loads the main menu in the background.
    void wait();

    void OnEnable() override;
};

} // namespace game
