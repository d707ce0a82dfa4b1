// Holds one dialogue of the scene and starts it on the dialogue manager when a scene event list asks.
#pragma once
#include "engine/core/Component.h"
#include "game/cutscenes/Dialogues.h"

namespace game {

/// Designer field: "dialogues" (the dialogue). Its focus camera is switched off when this starts, until the
/// dialogue runs.
class DialogueTrigger : public engine::Component {
public:
    Dialogues dialogues;

    void Start() override;
    void TriggerDialogue();
};

} // namespace game
