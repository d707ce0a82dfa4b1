/*
 * Runs a dialogue as a queue of lines: StartDialogue copies the dialogue, opens the box through
 * Dialoging(true) and fills AllDialogues, then DisplayNextSentence takes one line off the front
 * per call. The call that finds the queue empty goes on to EndDialogue, which closes through
 * Dialoging(false). m_Dialoging guards this path: DisplayNextSentence and EndDialogue return at
 * once while it is false. The text itself appears through the TypeSentence routine, spread over
 * frames.
 */
#include "game/cutscenes/DialogueManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Text.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/core/StoredInstance.h"
#include "game/core/HandlerList.h"
#include "game/progression/UIManager.h"
#include "game/scripting/ActionTrigger.h"
#include "game/scripting/HumanoidBehavior.h"

namespace game {

engine::Ref<DialogueManager> DialogueManager::_Instance;

namespace {
const int kIsOpen = engine::Animator::StringToHash("IsOpen");

void SetBrainBlend(const engine::BlendDefinition& blend) {
    if (CameraManager* cameras = CameraManager::Instance()) cameras->BlendModeChange(blend);
}

/// Bytes of the UTF-8 character starting at `text[at]` (a broken sequence counts byte by byte).
size_t CharacterLength(const std::string& text, size_t at) {
    // Continuation bytes look like 10xxxxxx, so for "é" (C3 A9) n goes from 1 to 2. The result is
    // at least 1, which keeps the typing loop moving.
    size_t n = 1;
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}
} // namespace

DialogueManager* DialogueManager::Instance() { return StoredOrFound(_Instance); }

void DialogueManager::Awake() {
    // The lookup stores whatever instance it finds in the loaded scenes; this one stores itself
    // only when that search comes back empty.
    if (!Instance()) _Instance = this;
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&DialogueManager::Init>(*this, "initialise this DialogueManager");
}

void DialogueManager::Start() {
    if (!InitFromGameManager) Init();
}

void DialogueManager::Init() {
    AllDialogues.clear();
    UI = UIManager::Instance();
}

void DialogueManager::StartDialogue(const Dialogues& dialogues) {
    if (!dialogues.Focus) {
        engine::Log::Error("There is No Focus For Dialogue", this);
        return;
    }
    BlendModeStart = dialogues.BlendModeStart;
    BlendModeEnd = dialogues.BlendModeEnd;
    m_Character = dialogues.Human;
    // The queue is filled from this copy, so the caller's object need not outlive the call.
    // Restarting currentDialogue itself needs no copy.
    if (&dialogues != &currentDialogue) currentDialogue = dialogues;
    Focus = dialogues.Focus;
    filedOfView = dialogues.FiledOfview;
    defaultState = dialogues.AtEndDefaultState;
    Dialoging(true);
    if (engine::Text* name = nameText.Get()) {
        if (HumanoidBehavior* speaker = m_Character.Get()) name->SetText(speaker->CharacterName);
        else engine::Log::Error("the dialogue's Human is not set: no name to show", this);
    }
    AllDialogues.clear();
    for (const Dialogue& line : currentDialogue.dialogue) AllDialogues.push_back(line);
    SetBrainBlend(BlendModeStart);
    // With no lines the queue is already empty here, so the dialogue ends, and its end list fires,
    // within this same call.
    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    // The box's buttons can still be hit while it rolls up after the end: no second end.
    if (!m_Dialoging) return;
    if (AllDialogues.empty()) {
        if (defaultState)
            if (HumanoidBehavior* speaker = m_Character.Get()) speaker->SetDefaultState();
        EndDialogue();
        return;
    }
    StopAllRoutines();
    // Taken off the queue before anything fires, because the action or events below may call back
    // into StartDialogue or DisplayNextSentence, which change the queue.
    Dialogue line = std::move(AllDialogues.front());
    AllDialogues.pop_front();
    StartRoutine(TypeSentence(line.sentences));
    if (ActionTrigger* action = line.Actions.Get()) action->SetAction();
    if (!line.TriggerEvents.Empty()) line.TriggerEvents.Invoke();
}

void DialogueManager::EndDialogue() {
    if (!m_Dialoging) return;
    SetBrainBlend(BlendModeEnd);
    // Clears m_Dialoging before the end list fires, so a handler that calls EndDialogue again
    // returns at the guard.
    Dialoging(false);
    if (!currentDialogue.DialogueEndEvent.Empty()) currentDialogue.DialogueEndEvent.Invoke();
}

void DialogueManager::Dialoging(bool IsDialoging) {
    m_Dialoging = IsDialoging;
    if (engine::VirtualCamera* camera = Focus.Get()) {
        camera->FieldOfView = filedOfView;
        camera->GetGameObject().SetActive(IsDialoging);
        camera->Priority = IsDialoging ? kFocusPriority : 0;
    }
    UIManager* hud = UI.Get();
    // UI is empty until Init has run, so a dialogue started earlier looks the display up here.
    if (!hud) hud = UIManager::Instance();
    if (hud) hud->Focus(IsDialoging);
    if (engine::Animator* box = DialogueBoxAnimator.Get()) box->SetBool(kIsOpen, IsDialoging);
}

// Takes the sentence by value: the routine outlives the DisplayNextSentence call whose local line
// held the text.
engine::Routine DialogueManager::TypeSentence(std::string sentence) {
    engine::Text* label = dialogueText.Get();
    if (!label) co_return;
    label->text.reserve(sentence.size()); // grows once, not character by character
    label->SetText("");
    for (size_t shown = 0; shown < sentence.size();) {
        shown += CharacterLength(sentence, shown);
        // Fetched anew on each turn, since the label may be destroyed while the routine waits for
        // a frame.
        if (engine::Text* text = dialogueText.Get()) text->SetText(std::string_view(sentence).substr(0, shown));
        co_await engine::NextFrame();
    }
}

PURRVALE_REGISTER(DialogueManager) {
    type.Field("InitFromGameManager", &DialogueManager::InitFromGameManager);
    type.Field("nameText", &DialogueManager::nameText);
    type.Field("dialogueText", &DialogueManager::dialogueText);
    type.Field("DialogueBoxAnimator", &DialogueManager::DialogueBoxAnimator);
    type.Field("BlendModeStart", &DialogueManager::BlendModeStart);
    type.Field("BlendModeEnd", &DialogueManager::BlendModeEnd);
    type.Operation("Init", &DialogueManager::Init);
    type.Operation("DisplayNextSentence", &DialogueManager::DisplayNextSentence);
    type.Operation("EndDialogue", &DialogueManager::EndDialogue);
}

} // namespace game
