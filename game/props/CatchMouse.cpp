/*
 * Keeps a running count of catches and completes the current activity on the call that brings it
 * to the requested number.
 */
#include "game/props/CatchMouse.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "game/progression/ActivityManager.h"
#include <string>

namespace game {

void CatchMouse::Hit(int needed) {
    ++hitt;
    engine::Log::Info("Caught " + std::to_string(hitt), this);
    // With needed at 3, the third call completes and the fourth does not.
    if (hitt != needed) return;
    if (ActivityManager* activities = ActivityManager::Instance()) activities->CurrentActivityComplete();
}

PURRVALE_REGISTER(CatchMouse) { type.Operation("Hit", &CatchMouse::Hit); }

} // namespace game
