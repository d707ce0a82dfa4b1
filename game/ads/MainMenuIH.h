// On the main menu: brings in the in-house promotion, and allows pop-ups once the player leaves the menu.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Leaving the menu (its object disabled or unloaded) sets "POP" to 1, loads network F's top
/// banner in banner mode 2, hides the in-house panels and, in the store edition, asks network E
/// for its top banner.
class MainMenuIH : public engine::Component {
public:
    static constexpr const char* kPromotionPrefab = "Inhouse_Ads";

    void Start() override;
    void OnDisable() override;
};

} // namespace game
