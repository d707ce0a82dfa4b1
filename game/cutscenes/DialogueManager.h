// The scene's dialogue box: shows a speaker's lines one at a time, typed a character per frame, with the camera on the speaker and the player held.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/vcam/BlendDefinition.h"
#include "game/cutscenes/Dialogues.h"
#include <deque>
#include <string>

namespace engine {
class Animator;
class Text;
class VirtualCamera;
} // namespace engine

namespace game {

class HumanoidBehavior;
class UIManager;

/// One per scene. Initialised by the game manager unless InitFromGameManager is off.
///
/// StartDialogue opens the box (the box's animator gets "IsOpen" true), shows the speaker's name, moves the
/// camera to the dialogue's focus camera (priority 20, with the dialogue's start blend), puts the heads-up
/// display in focus mode (controls fade out, the player has no control) and shows the first line.
/// DisplayNextSentence (the box's next button) cuts off a line still being typed and starts the next: its text
/// is typed one character per frame (the first in the call), its action starts and its event list fires. After
/// the last line the speaker returns to its default action (AtEndDefaultState), the camera blends back with the
/// end blend, the box closes, control returns and the dialogue's end list fires. Starting another dialogue
/// while one runs replaces it (the first one's end list never fires). Once a dialogue has ended, the next
/// button and EndDialogue do nothing until another starts, so a late press never ends it twice.
///
/// Designer fields: "InitFromGameManager" (true), "nameText", "dialogueText", "DialogueBoxAnimator",
/// "BlendModeStart", "BlendModeEnd" (ease in and out over 2 s; each dialogue brings its own).
class DialogueManager : public engine::Component {
public:
    /// Priority of the focus camera while its dialogue runs.
    static constexpr int kFocusPriority = 20;

    /// The stored instance, or the first one found in the loaded scenes when none is stored.
    static DialogueManager* Instance();
    static engine::Ref<DialogueManager> _Instance;

    bool InitFromGameManager = true;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> dialogueText;
    engine::Ref<engine::Animator> DialogueBoxAnimator;
    /// The lines still to show.
    std::deque<Dialogue> AllDialogues;
    engine::Ref<engine::VirtualCamera> Focus;
    engine::Ref<UIManager> UI;
    float filedOfView = 22.0f;
    bool defaultState = true;
    engine::Ref<HumanoidBehavior> m_Character;
    /// The running dialogue (a copy of the one started).
    Dialogues currentDialogue;
    engine::BlendDefinition BlendModeStart{engine::BlendStyle::EaseInOut, 2.0f};
    engine::BlendDefinition BlendModeEnd{engine::BlendStyle::EaseInOut, 2.0f};

    void Init();
    void StartDialogue(const Dialogues& dialogues);
    void DisplayNextSentence();
    void EndDialogue();
    /// True from StartDialogue to EndDialogue.
    bool IsDialoging() const { return m_Dialoging; }

    void Awake() override;
    void Start() override;

private:
    void Dialoging(bool IsDialoging);
    engine::Routine TypeSentence(std::string sentence);

    bool m_Dialoging = false;
};

} // namespace game
