/*
 * Keeps one process-wide flag for the frame loop to poll; repeated requests log once until it is
 * cleared.
 */
#include "engine/platform/QuitRequest.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
bool s_QuitRequested = false;
}

void RequestQuit() {
    if (!s_QuitRequested) Log::Info("Quit requested");
    s_QuitRequested = true;
}

bool QuitRequested() { return s_QuitRequested; }

void ClearQuitRequest() { s_QuitRequested = false; }

} // namespace engine
