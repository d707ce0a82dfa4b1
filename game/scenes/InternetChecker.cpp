/*
 * Polls the device's network state each frame and switches the clock and the alert together. No
 * flag of its own is kept: the clock's time scale records whether the game is blocked, so work is
 * done only when the two disagree.
 */
#include "game/scenes/InternetChecker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/platform/QuitRequest.h"

namespace game {

void InternetChecker::Update() {
    engine::Clock& clock = GetWorld().GetClock();
    const bool reachable = engine::DeviceReportsNetwork();
    // The exact float comparison relies on the clock returning the very constant it was given.
    if (!reachable && clock.TimeScale() != kBlockedTimeScale) {
        clock.SetTimeScale(kBlockedTimeScale);
        if (engine::GameObject* alert = AlertCanvas.Get()) alert->SetActive(true);
    } else if (clock.TimeScale() == kBlockedTimeScale && reachable) {
        clock.SetTimeScale(1.0f);
        if (engine::GameObject* alert = AlertCanvas.Get()) alert->SetActive(false);
    }
}

void InternetChecker::Quit() { engine::RequestQuit(); }

PURRVALE_REGISTER(InternetChecker) {
    type.Field("AlertCanvas", &InternetChecker::AlertCanvas);
    type.Operation("Quit", &InternetChecker::Quit);
}

} // namespace game
