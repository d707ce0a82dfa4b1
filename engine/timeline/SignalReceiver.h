// Turns a timeline's named signals into scene event lists on the object a signal track is bound to.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/EventList.h"
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One signal and what the scene does when it fires.
struct SignalReaction {
    std::string signal;
    EventList events;
};

/// `{"signal": "FishDrop", "events": [ event list ]}`.
template <>
struct FieldCodec<SignalReaction> {
    static constexpr const char* kName = "signal reaction";
    static bool Read(const nlohmann::json& j, SignalReaction& out, ReadContext& ctx);
    static void Write(const SignalReaction& r, nlohmann::json& out);
};

/// Designer field: "signals" (array of signal reactions). A player resolves a marker's signal name to its
/// reaction once, when it starts the timeline; firing then involves no name.
class SignalReceiver : public Component {
public:
    std::vector<SignalReaction> signals;

    /// Index of the reaction to `signal`, or -1.
    int Find(std::string_view signal) const;
    /// Fires reaction `index`'s event list (out of range: nothing).
    void Fire(int index) const;
    /// Fires the reaction named `signal`, for scene wiring and tests; unknown names are warned about.
    void FireSignal(std::string_view signal);
};

} // namespace engine
