// Blocks the game with an alert while the device reports no network connection.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// Offline, the game is slowed to the same near stop as the pause (time scale 0.001) and the alert
/// is shown; back online, full speed and the alert hidden. Reachability is what the device reports
/// (engine::DeviceReportsNetwork): nothing is sent anywhere to find out. Because the block shares
/// the pause's time scale, a pause in a scene with a checker is lifted on the next frame while the
/// device is online.
///
/// Designer field: "AlertCanvas" (the no-connection alert, with a quit button wired to Quit).
class InternetChecker : public engine::Component {
public:
    static constexpr float kBlockedTimeScale = 0.001f;

    engine::Ref<engine::GameObject> AlertCanvas;

    /// Ends the application.
    void Quit();

    void Update() override;
};

} // namespace game
