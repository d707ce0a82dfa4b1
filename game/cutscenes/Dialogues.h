// One dialogue: the speaker, the lines in order, the focus camera and its blends, and what the scene does at the end.
#pragma once
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include "engine/vcam/BlendDefinition.h"
#include "game/cutscenes/Dialogue.h"
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace engine {
class VirtualCamera;
}

namespace game {

class HumanoidBehavior;

struct Dialogues {
    /// The speaker (required): its CharacterName is shown.
    engine::Ref<HumanoidBehavior> Human;
    /// After the last line the speaker goes back to its default action.
    bool AtEndDefaultState = true;
    std::vector<Dialogue> dialogue;
    engine::EventList DialogueEndEvent;
    /// The focus camera (required).
    engine::Ref<engine::VirtualCamera> Focus;
    /// Degrees given to the focus camera's lens.
    float FiledOfview = 22.0f;
    engine::BlendDefinition BlendModeStart{engine::BlendStyle::EaseInOut, 2.0f};
    engine::BlendDefinition BlendModeEnd{engine::BlendStyle::EaseInOut, 2.0f};
};

} // namespace game

/// `{"Human": "@People/Mum", "dialogue": [lines], "Focus": "@Shots/Bathroom", "FiledOfview": 22, ...}`; keys
/// left out keep their defaults.
template <>
struct engine::FieldCodec<game::Dialogues> {
    static constexpr const char* kName = "dialogue";
    static bool Read(const nlohmann::json& j, game::Dialogues& out, ReadContext& ctx);
    static void Write(const game::Dialogues& d, nlohmann::json& out);
};
