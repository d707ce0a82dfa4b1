#include "game/scenes/DOYU1.h"
#include "engine/core/reflect/Registry.h"

namespace game {

void DOYU1::Start() { StartRoutine(Refresh()); }

// Clang takes the routine starting a fresh copy of itself for endless recursion; each copy only runs
// once the previous one has waited its seconds.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
engine::Routine DOYU1::Refresh() {
    int counter = kCountFrom;
    do {
        co_await engine::WaitSeconds(1.0f);
        --counter;
    } while (counter >= 0);
    RefreshMoreGamesPage();
    // A fresh routine rather than a loop: each round starts from a new count.
    StartRoutine(Refresh());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

void DOYU1::RefreshMoreGamesPage() {
    // Without forcing items already shown to be replaced; no page exists on this platform.
    ++m_Refreshes;
}

PURRVALE_REGISTER(DOYU1) {}

} // namespace game
