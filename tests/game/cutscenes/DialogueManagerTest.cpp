// Dialogues in the small house with the shipped mum as the speaker and the shipped dialogue box: typing one
// character per frame, the next button, the focus camera and its blends, actions and event lists per line,
// control and the controls while a dialogue runs, and the end.
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/cutscenes/DialogueManager.h"
#include "game/cutscenes/DialogueTrigger.h"
#include "game/scripting/HumanoidBehavior.h"
#include "tests/game/cutscenes/CutsceneTestWorld.h"
#include <glm/gtx/norm.hpp>

using cutscene_test::House;
using cutscene_test::HouseText;

namespace {

constexpr const char* kLine1 = "Kitty! Where are you hiding?"; // 28 characters
// 32 characters, so it needs 31 more frames after the one in which its first character shows.
constexpr const char* kLine2 = "Come up to the bathroom, please.";
constexpr const char* kLine3 = "Bath time!";
constexpr const char* kNext = "StoryUI/DialogueBox/Panel/NextBtn";

/// The player's camera, mum with her focus shot, the shipped dialogue box, and "Talk": three lines, the second starting mum's call,
/// the third firing an event list (it shows "Marker"); the end list hides "Marker" again.
std::string DialogueHouse(const std::string& dialogueFields = "") {
    // The three lines are pasted into the JSON as they are, so they must not contain quotes or
    // backslashes. `dialogueFields` lands inside the "dialogues" object after its last field and
    // needs a leading comma, as in `, "AtEndDefaultState": false`. PlayerCam has priority 10,
    // which the focus shot must beat while a dialogue runs. The two blends differ in style and
    // time, so a test can tell which one is in use.
    return HouseText(std::string(R"(,
  {"name": "Mum", "prefab": "Mum", "position": [2, 0, 3], "rotation": [0, 180, 0]},
  {"name": "PlayerCam", "position": [0, 2, -4], "components": [{"type": "VirtualCamera", "fields": {"Priority": 10}}]},
  {"name": "MumShot", "position": [2, 1.6, 1.5], "components": [{"type": "VirtualCamera", "fields": {"LookAt": "@Mum/CameraTarget"}}]},
  {"name": "StoryUI", "prefab": "StoryUI"},
  {"name": "Marker", "active": false},
  {"name": "Talk", "components": [{"type": "DialogueTrigger", "fields": {"dialogues": {
     "Human": "@Mum:HumanoidBehavior", "Focus": "@MumShot",
     "BlendModeStart": {"style": "Linear", "time": 1}, "BlendModeEnd": {"style": "EaseOut", "time": 0.5},
     "dialogue": [
       {"sentences": ")") + kLine1 + R"("},
       {"sentences": ")" + kLine2 + R"(", "Actions": "@Mum/Actions/Calling:ActionTrigger"},
       {"sentences": ")" + kLine3 + R"(", "TriggerEvents": [{"target": "@Marker", "operation": "SetActive", "argument": true}]}],
     "DialogueEndEvent": [{"target": "@Marker", "operation": "SetActive", "argument": false}])" +
                     dialogueFields + "}}}]}");
}

// A dialogue house with a counter on the trigger's end list. The listener captures `this`, so a
// Talk has to stay where it was constructed.
struct Talk {
    House h;
    int ends = 0;
    explicit Talk(const std::string& fields = "") : h(DialogueHouse(fields)) {
        h.Seconds(1.2); // the controls have faded in
        // Added before a test triggers the dialogue, so `ends` counts from the first run on.
        Trigger().dialogues.DialogueEndEvent.AddListener([this] { ++ends; });
    }
    game::DialogueTrigger& Trigger() const { return h.Get<game::DialogueTrigger>("Talk"); }
    game::DialogueManager& Manager() const { return h.Get<game::DialogueManager>("StoryUI/DialogueBox"); }
    std::string Line() const { return h.Get<engine::Text>("StoryUI/DialogueBox/Panel/Line").text; }
    std::string Name() const { return h.Get<engine::Text>("StoryUI/DialogueBox/Panel/NameTag/Label").text; }
    // This flag changes within the call that opens or ends a dialogue, while the panel's height
    // follows over later frames. Tests read the flag for the decision and the height for the
    // animation.
    bool BoxOpen() const { return h.Get<engine::Animator>("StoryUI/DialogueBox").GetBool("IsOpen"); }
    float PanelHeight() const { return h.Object("StoryUI/DialogueBox/Panel").GetNode().LocalScale().y; }
    engine::VirtualCamera& Shot() const { return h.Get<engine::VirtualCamera>("MumShot"); }
    engine::CameraBrain& Brain() const { return h.Get<engine::CameraBrain>("Camera"); }
    std::string MumDoes() const { return h.Get<game::HumanoidBehavior>("Mum").ActionPerforming; }
};

} // namespace

// Follows one dialogue from start to end in a single world, so each block depends on the state the
// block before it left. Three lines take three presses: two move on to the next line and the third
// ends the dialogue.
TEST(DialogueManager, ThreeLinesOpenTheBoxFollowTheNextButtonAndCloseIt) {
    Talk t;
    EXPECT_FALSE(t.Shot().GetGameObject().ActiveSelf()) << "the trigger switches its focus camera off when it starts";
    EXPECT_EQ(t.MumDoes(), "Cooking");
    const glm::vec3 catAt = t.h.Object("Cat").GetNode().Position();

    // No frame is stepped before the next checks, so they show that the box, speaker name, first
    // character, focus shot and loss of control are all set within the call itself.
    t.Trigger().TriggerDialogue();
    EXPECT_TRUE(t.BoxOpen());
    EXPECT_EQ(t.Name(), "Mum");
    EXPECT_EQ(t.Line(), "K") << "the first character shows in the call";
    EXPECT_TRUE(t.Shot().GetGameObject().ActiveSelf());
    // Higher than PlayerCam's 10, which is why the brain moves to this shot in the next frame.
    EXPECT_EQ(t.Shot().Priority, 20);
    EXPECT_FLOAT_EQ(t.Shot().FieldOfView, 22.0f);
    EXPECT_FALSE(t.h.Reader().CanControl);
    EXPECT_EQ(t.Brain().DefaultBlend.Style, engine::BlendStyle::Linear);
    t.h.Frames(1);
    EXPECT_EQ(t.Brain().ActiveVirtualCamera(), &t.Shot());
    ASSERT_TRUE(t.Brain().ActiveBlend());
    EXPECT_FLOAT_EQ(t.Brain().ActiveBlend()->Duration, 1.0f) << "it blends to the speaker with the dialogue's start blend";

    // Pressed halfway through typing: the line is cut off and the next starts from its first character.
    t.h.Frames(8);
    // One character from the call, one from the single frame and eight from the last step make
    // ten: "Kitty! Whe".
    EXPECT_EQ(t.Line(), std::string(kLine1).substr(0, 10));
    t.h.Tap(kNext); // the click lands in the last frame of the tap
    EXPECT_EQ(t.Line(), "C");
    EXPECT_EQ(t.MumDoes(), "Calling") << "the line's action started with it";
    EXPECT_FALSE(t.h.Object("Marker").ActiveSelf());
    // One second covers the 31 frames the second line still needs, the fade of the controls and
    // the opening of the panel. The stick is held throughout, so the same stretch also shows that
    // the cat stays put.
    t.h.Seconds(1.0, [&] { t.h.HoldStick(1.0f, 0.0f); });
    EXPECT_EQ(t.Line(), kLine2) << "typed out in full";
    EXPECT_FLOAT_EQ(t.h.ControlsAlpha(), 0.0f) << "the controls have faded out";
    EXPECT_NEAR(t.PanelHeight(), 1.0f, 1e-4f) << "the box has opened";
    EXPECT_LT(glm::distance(t.h.Object("Cat").GetNode().Position(), catAt), 0.01f) << "the cat does not answer the joystick";

    t.h.Tap(kNext);
    EXPECT_TRUE(t.h.Object("Marker").ActiveSelf()) << "the third line's event list fired";
    EXPECT_EQ(t.ends, 0);
    // "Bath time!" has ten characters and needs nine more frames after its first. Half a second
    // types it out, which the later check that the box keeps the last line relies on.
    t.h.Seconds(0.5);
    t.h.Tap(kNext);
    EXPECT_EQ(t.ends, 1) << "the press after the last line ends the dialogue";
    // No line hides the marker again; the dialogue's end list does, so this shows that the scene's
    // own entry ran beside the listener added in code.
    EXPECT_FALSE(t.h.Object("Marker").ActiveSelf());
    EXPECT_FALSE(t.BoxOpen());
    EXPECT_FALSE(t.Shot().GetGameObject().ActiveSelf());
    EXPECT_EQ(t.Shot().Priority, 0);
    EXPECT_EQ(t.MumDoes(), "Cooking") << "mum went back to her default action";
    EXPECT_TRUE(t.h.Reader().CanControl);
    EXPECT_EQ(t.Brain().DefaultBlend.Style, engine::BlendStyle::EaseOut);
    // No extra frame is needed: the tap's last frame handles the click and then updates the
    // cameras, so the way back is already blending.
    ASSERT_TRUE(t.Brain().ActiveBlend());
    EXPECT_FLOAT_EQ(t.Brain().ActiveBlend()->Duration, 0.5f) << "and blends back with the end blend";
    EXPECT_EQ(t.Line(), kLine3) << "the box keeps the last line as it closes";
    t.Manager().DisplayNextSentence(); // a late press while the box rolls up
    t.Manager().EndDialogue();
    EXPECT_EQ(t.ends, 1) << "an ended dialogue does not end again";
    t.h.Seconds(1.0);
    EXPECT_FLOAT_EQ(t.h.ControlsAlpha(), 1.0f);
    EXPECT_NEAR(t.PanelHeight(), 0.0f, 1e-4f) << "the box has rolled up";
    EXPECT_EQ(t.ends, 1);
}

// Starts a one-line dialogue on the manager directly and samples the box after the call and after
// each frame. The second sentence starts while the first dialogue is still open, so typing must
// begin afresh from one character.
TEST(DialogueManager, TypesOneCharacterPerFrame) {
    Talk t;
    game::Dialogues one = t.Trigger().dialogues;
    const std::string line = "Thirty characters, one a time"; // 29 bytes
    // The two accented letters take two bytes each in UTF-8, so typing by bytes and typing by
    // characters give different results here.
    const std::string accented = "Caf\u00e9 cr\u00e8me";            // 10 characters, 12 bytes
    for (const std::string& sentence : {line + "!", accented}) {
        one.dialogue.resize(1);
        one.dialogue[0].sentences = sentence;
        one.dialogue[0].Actions = nullptr;
        t.Manager().StartDialogue(one);
        // Index 0 is the text straight after the call, so shown[f] is the text after f frames and
        // should hold f + 1 characters.
        std::vector<std::string> shown{t.Line()};
        // Forty frames are more than the longer sentence's 30 characters need, so the samples
        // include the complete text.
        for (int f = 0; f < 40; ++f) {
            t.h.Frames(1);
            shown.push_back(t.Line());
        }
        const size_t characters = sentence == accented ? 10 : 30;
        // Both sentences begin with an ASCII letter, so one character is also one byte.
        EXPECT_EQ(shown[0].size(), 1u) << sentence;
        // With 30 characters, shown[28] still lacks the last one and shown[29] is complete; with
        // 10 characters the pair is shown[8] and shown[9].
        EXPECT_NE(shown[characters - 2], sentence) << sentence;
        EXPECT_EQ(shown[characters - 1], sentence) << sentence << ": complete n - 1 frames after the first character";
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. After three
        // frames the text is "Café", five bytes but four characters. Typing by bytes would still
        // count four after the fourth frame, where five are expected.
        for (size_t f = 1; f < characters; ++f)
            EXPECT_EQ(std::count_if(shown[f].begin(), shown[f].end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
                      static_cast<long>(f + 1))
                << sentence << " at frame " << f;
    }
}

TEST(DialogueManager, EndsAndSpeakerStates) {
    // `fields` is spliced into the dialogue's JSON, `emptyLines` removes the lines after loading,
    // and `mumAfter` is the action the speaker should be left with.
    struct Case {
        const char* name;
        std::string fields;
        bool emptyLines;
        const char* mumAfter;
    };
    const Case cases[] = {
        {"default state at the end", "", false, "Cooking"},
        {"kept action without the default state", R"(, "AtEndDefaultState": false)", false, "Calling"},
        {"no lines at all", "", true, "Cooking"},
    };
    for (const Case& c : cases) {
        Talk t(c.fields);
        if (c.emptyLines) t.Trigger().dialogues.dialogue.clear();
        t.Trigger().TriggerDialogue();
        if (c.emptyLines) {
            // Mode on and off within the call: the end list has fired and the box is shut again.
            EXPECT_EQ(t.ends, 1) << c.name;
            EXPECT_FALSE(t.BoxOpen()) << c.name;
            EXPECT_FALSE(t.Manager().IsDialoging()) << c.name;
            EXPECT_TRUE(t.h.Reader().CanControl) << c.name;
        } else {
            // Three frames are too few to finish any of the three lines, so the presses cut typing
            // short. The second line still starts "Calling" on the way, which is the action kept
            // when the return to the default state is off.
            for (int press = 0; press < 3; ++press) {
                t.h.Frames(3);
                t.h.Tap(kNext);
            }
            EXPECT_EQ(t.ends, 1) << c.name;
        }
        EXPECT_EQ(t.MumDoes(), c.mumAfter) << c.name;
        EXPECT_FALSE(t.Shot().GetGameObject().ActiveSelf()) << c.name;
    }
}

// The focus camera is removed after loading, so the refusal comes from starting the dialogue. The
// checks cover what a start would have changed, since a refusal must leave box, control and
// controls as they were.
TEST(DialogueManager, ADialogueWithoutAFocusCameraDoesNotStart) {
    Talk t;
    t.Trigger().dialogues.Focus = nullptr;
    t.Trigger().TriggerDialogue();
    EXPECT_TRUE(engine::Log::Contains("There is No Focus For Dialogue"));
    EXPECT_FALSE(t.BoxOpen());
    EXPECT_EQ(t.Line(), "");
    EXPECT_TRUE(t.h.Reader().CanControl);
    EXPECT_FALSE(t.h.Get<game::UIManager>("HUD").isFocus);
    EXPECT_EQ(t.ends, 0);
}

TEST(DialogueManager, AnotherDialogueReplacesTheRunningOne) {
    Talk t;
    t.Trigger().TriggerDialogue();
    // Five frames leave the first line half typed, so the replacement also has to stop typing that
    // is under way.
    t.h.Frames(5);
    game::Dialogues other = t.Trigger().dialogues;
    other.dialogue.resize(1);
    other.dialogue[0].sentences = "Never mind.";
    other.dialogue[0].Actions = nullptr;
    int otherEnds = 0;
    // The copy gets an end event of its own, so `ends` and `otherEnds` tell the two dialogues
    // apart.
    other.DialogueEndEvent = {};
    other.DialogueEndEvent.AddListener([&] { ++otherEnds; });
    t.Manager().StartDialogue(other);
    // "Never mind." has 11 characters and is complete after ten frames. It is the only line, so a
    // single press then ends the dialogue.
    t.h.Frames(20);
    EXPECT_EQ(t.Line(), "Never mind.");
    t.h.Tap(kNext);
    EXPECT_EQ(otherEnds, 1);
    EXPECT_EQ(t.ends, 0) << "the replaced dialogue's end list never fires";
    EXPECT_FALSE(t.BoxOpen());
}

TEST(DialogueManager, TheBoxSkipButtonEndsTheDialogueAtOnce) {
    Talk t;
    t.Trigger().TriggerDialogue();
    // Still before any press of the next button, so the dialogue is on its first of three lines
    // when it is skipped.
    t.h.Seconds(0.5);
    t.h.Tap("StoryUI/DialogueBox/Panel/SkipBtn");
    EXPECT_EQ(t.ends, 1);
    EXPECT_FALSE(t.BoxOpen());
    EXPECT_TRUE(t.h.Reader().CanControl);
    EXPECT_FALSE(t.h.Object("Marker").ActiveSelf()) << "the lines left out do not run";
    EXPECT_EQ(t.MumDoes(), "Cooking") << "the speaker keeps what she was doing";
}
