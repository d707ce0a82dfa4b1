// Keeps the display from dimming or locking while the game runs.
#pragma once

namespace engine {

/// Turns the system's screen saver off for the rest of the run (nothing when there is no video).
void KeepScreenAwake();

} // namespace engine
