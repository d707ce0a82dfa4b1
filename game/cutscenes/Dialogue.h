// One line of a dialogue: its text, the action the speaker starts with it, and what the scene does when it starts.
#pragma once
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

class ActionTrigger;

struct Dialogue {
    /// The line's text (one line, despite the name).
    std::string sentences;
    /// Optional: started when the line starts.
    engine::Ref<ActionTrigger> Actions;
    /// Fired when the line starts.
    engine::EventList TriggerEvents;
};

} // namespace game

/// `{"sentences": "Kitty!", "Actions": "@People/Mum/Actions/Calling:ActionTrigger", "TriggerEvents": [...]}`.
template <>
struct engine::FieldCodec<game::Dialogue> {
    static constexpr const char* kName = "dialogue line";
    static bool Read(const nlohmann::json& j, game::Dialogue& out, ReadContext& ctx);
    static void Write(const game::Dialogue& d, nlohmann::json& out);
};
