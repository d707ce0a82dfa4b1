/*
 * Hands its stored dialogue to the DialogueManager on request, and at start switches off the
 * dialogue's focus camera, which the manager activates when the dialogue opens and deactivates
 * when it ends. Without a manager, the request only logs an error.
 */
#include "game/cutscenes/DialogueTrigger.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/cutscenes/DialogueManager.h"

namespace game {

void DialogueTrigger::Start() {
    if (engine::VirtualCamera* focus = dialogues.Focus.Get()) focus->GetGameObject().SetActive(false);
}

void DialogueTrigger::TriggerDialogue() {
    if (DialogueManager* manager = DialogueManager::Instance()) manager->StartDialogue(dialogues);
    else engine::Log::Error("no DialogueManager in the loaded scenes: the dialogue does not start", this);
}

PURRVALE_REGISTER(DialogueTrigger) {
    type.Field("dialogues", &DialogueTrigger::dialogues);
    type.Operation("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
}

} // namespace game
