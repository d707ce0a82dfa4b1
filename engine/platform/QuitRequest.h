// The game's request to end the run (an exit button), polled by the program's frame loop.
#pragma once

namespace engine {

/// Asks the program to end after the current frame. Only the frame loop ends the run, so the frame
/// that asked still finishes (its saves are written).
void RequestQuit();
bool QuitRequested();
/// Forgets a request (a new session in the same process, tests).
void ClearQuitRequest();

} // namespace engine
