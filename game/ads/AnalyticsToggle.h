// The menu's analytics setting: on or off, remembered between runs.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

/// Stored as "AnalyticsOff" (1: off; absent or 0: on). While off the reporter sends nothing.
/// Designer fields: "onBtn" (shown while analytics are on; pressing it turns them off) and "offBtn"
/// (shown while off).
class AnalyticsToggle : public engine::Component {
public:
    static constexpr std::string_view kOffKey = "AnalyticsOff";

    engine::Ref<engine::GameObject> onBtn;
    engine::Ref<engine::GameObject> offBtn;

    static bool Enabled();
    static void SetEnabled(bool enabled);

    void TurnOff();
    void TurnOn();

    void Start() override;

private:
    void Refresh();
};

} // namespace game
