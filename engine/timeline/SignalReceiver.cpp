/*
 * Ties signal names to event lists, and reads and writes each pair as JSON. A caller can look a
 * name up once with Find and fire by index later, as PlayableDirector does for its markers, or use
 * FireSignal to do both in one call.
 */
#include "engine/timeline/SignalReceiver.h"
#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/core/reflect/Registry.h"
#include <nlohmann/json.hpp>

namespace engine {

bool FieldCodec<SignalReaction>::Read(const nlohmann::json& j, SignalReaction& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected {\"signal\": NAME, \"events\": [...]}, found " + codec::Describe(j));
    // A misspelt key is thus reported instead of being ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "signal" && it.key() != "events") return ctx.Fail("unknown key \"" + it.key() + "\" (known: signal, events)");
    if (!j.contains("signal")) return ctx.Fail("\"signal\" is missing");
    if (!FieldCodec<std::string>::Read(j["signal"], out.signal, ctx)) return false;
    // Read in place: the event list's references are fixed up where they are read.
    return !j.contains("events") || FieldCodec<EventList>::Read(j["events"], out.events, ctx);
}

void FieldCodec<SignalReaction>::Write(const SignalReaction& r, nlohmann::json& out) {
    out = nlohmann::json{{"signal", r.signal}, {"events", codec::WriteValue(r.events)}};
}

int SignalReceiver::Find(std::string_view signal) const {
    // Names must match exactly, and of two reactions with the same name the first is used.
    for (size_t i = 0; i < signals.size(); ++i)
        if (signals[i].signal == signal) return static_cast<int>(i);
    return -1;
}

void SignalReceiver::Fire(int index) const {
    // Takes in the -1 that Find returns for an unknown name, so callers can pass its result on
    // unchecked.
    if (index < 0 || index >= static_cast<int>(signals.size())) return;
    const EventList& events = signals[static_cast<size_t>(index)].events;
    if (!events.Empty()) events.Invoke();
}

void SignalReceiver::FireSignal(std::string_view signal) {
    const int index = Find(signal);
    if (index < 0) Log::Warning("SignalReceiver of \"" + GetGameObject().Path() + "\" has no reaction to signal \"" + std::string(signal) + "\"", this);
    Fire(index);
}

PURRVALE_REGISTER(SignalReceiver) {
    type.Field("signals", &SignalReceiver::signals);
    type.Operation("FireSignal", &SignalReceiver::FireSignal);
}

} // namespace engine
