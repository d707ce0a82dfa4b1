// Receives the window's events, one SDL event at a time, from Window::PumpEvents.
#pragma once

union SDL_Event;

namespace engine {

/// A consumer of platform events. Window::PumpEvents hands each event first to the window's hooks
/// (the debug interface), then to the sink given to it; a hook that returns true keeps the event.
class EventSink {
public:
    virtual ~EventSink() = default;
    /// True when the event was used up and later receivers should not see it.
    virtual bool OnEvent(const SDL_Event& event) = 0;
};

} // namespace engine
