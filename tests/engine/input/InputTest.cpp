/*
 * Drives an Input object through its event setters and checks what its readers report, one
 * simulated frame at a time. BeginFrame opens a frame and closes the edges of the one before, so
 * the tests call it first, deliver events and then read. Presses, key bindings, axis sources, the
 * mouse and touches share one rule that many cases probe: a release that arrives in the same frame
 * as its press is held back until the next BeginFrame, so short taps stay visible. State that is
 * not an edge, such as axis values, held keys and the pointer position, survives BeginFrame. A
 * fresh Input per case keeps one case from leaking into the next.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// One way of pressing something and reading it back, so edge rules are checked for every device path.
struct Control {
    std::string name;
    std::function<void(Input&, bool)> set;
    // The order of these three matters: Controls() fills them by position, and Read() prints its
    // letters in the same order.
    std::function<bool(const Input&)> held, down, up;
};

// Each entry pairs one way of setting with the readers that should react to it. Jump appears
// twice, once set directly by a source and once through the Space key, and Fire1 is reached
// through mouse button 0. No entry binds anything itself, so the bound ones also rely on the
// default bindings of a new Input.
std::vector<Control> Controls() {
    return {
        {"button from the script", [](Input& in, bool d) { in.SetButton(Input::JumpButton, InputSource::Script, d); },
         [](const Input& in) { return in.GetButton(Input::JumpButton); },
         [](const Input& in) { return in.GetButtonDown(Input::JumpButton); },
         [](const Input& in) { return in.GetButtonUp(Input::JumpButton); }},
        {"key", [](Input& in, bool d) { in.SetKey(KeyCode::F1, d); },
         [](const Input& in) { return in.GetKey(KeyCode::F1); },
         [](const Input& in) { return in.GetKeyDown(KeyCode::F1); },
         [](const Input& in) { return in.GetKeyUp(KeyCode::F1); }},
        {"button through a key binding", [](Input& in, bool d) { in.SetKey(KeyCode::Space, d); },
         [](const Input& in) { return in.GetButton(Input::JumpButton); },
         [](const Input& in) { return in.GetButtonDown(Input::JumpButton); },
         [](const Input& in) { return in.GetButtonUp(Input::JumpButton); }},
        {"mouse button", [](Input& in, bool d) { in.SetMouseButton(1, d); },
         [](const Input& in) { return in.GetMouseButton(1); },
         [](const Input& in) { return in.GetMouseButtonDown(1); },
         [](const Input& in) { return in.GetMouseButtonUp(1); }},
        {"button through the mouse", [](Input& in, bool d) { in.SetMouseButton(0, d); },
         [](const Input& in) { return in.GetButton(Input::Fire1Button); },
         [](const Input& in) { return in.GetButtonDown(Input::Fire1Button); },
         [](const Input& in) { return in.GetButtonUp(Input::Fire1Button); }},
    };
}

// Frame-by-frame readings as "held/down/up" letters, e.g. "Hd-" = held and went down this frame.
std::string Read(const Control& c, const Input& in) {
    // Each reading has a fixed place and '-' stands for false, so "--u" and "H--" cannot be
    // confused. All three letters can show at once: "Hdu" is a control released and pressed again
    // within one frame.
    std::string s;
    s += c.held(in) ? 'H' : '-';
    s += c.down(in) ? 'd' : '-';
    s += c.up(in) ? 'u' : '-';
    return s;
}

} // namespace

TEST(InputButtons, EdgesLastExactlyOneFrameOnEveryDevicePath) {
    // Per frame: the events delivered after BeginFrame, and the expected reading.
    struct Step {
        // True is a press and false a release, applied in order. An empty list is a frame in which
        // nothing arrives, which shows whether an edge wrongly lasts longer than its frame.
        std::vector<bool> events;
        const char* expected;
    };
    // The position of an event decides its edge. For {true, false} on an idle control the release
    // waits, giving "Hd-" and then "--u". For {false, true} on a control held since an earlier
    // frame both edges belong to this frame, giving "Hdu". In {true, false, true} the last press
    // cancels the waiting release, so no "u" appears until the real release later.
    const std::vector<std::pair<std::string, std::vector<Step>>> sequences = {
        {"press, hold, release",
         {{{true}, "Hd-"}, {{}, "H--"}, {{}, "H--"}, {{false}, "--u"}, {{}, "---"}}},
        // A press and release inside one frame is still seen as a press, then a release.
        {"press and release in one frame",
         {{{true, false}, "Hd-"}, {{}, "--u"}, {{}, "---"}}},
        {"press, release, press in one frame merge into one press",
         {{{true, false, true}, "Hd-"}, {{}, "H--"}, {{false}, "--u"}}},
        {"repeated press while held is no new edge",
         {{{true}, "Hd-"}, {{true}, "H--"}, {{false, false}, "--u"}, {{}, "---"}}},
        {"release and press again within a later frame",
         {{{true}, "Hd-"}, {{false, true}, "Hdu"}, {{}, "H--"}}},
    };
    // Every control runs every sequence on its own Input, so a failure points at one device path
    // and not at state left by the sequence before.
    for (const Control& control : Controls()) {
        for (const auto& [name, steps] : sequences) {
            Input input;
            for (size_t frame = 0; frame < steps.size(); ++frame) {
                input.BeginFrame();
                for (bool down : steps[frame].events) control.set(input, down);
                EXPECT_EQ(Read(control, input), steps[frame].expected)
                    << control.name << ", " << name << ", frame " << frame;
            }
        }
    }
}

// A button is held while at least one source holds it, and its edges come from that combined
// state: down when the first source joins, up when the last one leaves. Here OnScreen presses,
// Script joins, OnScreen leaves and Script leaves, one step per frame, so each edge can be read
// without the others.
TEST(InputButtons, SourcesHoldOneButtonTogether) {
    Input input;
    const ButtonId jump = Input::JumpButton;
    input.BeginFrame();
    input.SetButton(jump, InputSource::OnScreen, true);
    input.BeginFrame();
    // A second source joining is not a new press; one of two letting go is not a release.
    input.SetButton(jump, InputSource::Script, true);
    // OnScreen pressed in the previous frame and still holds, so the combined state does not
    // change when Script joins.
    EXPECT_FALSE(input.GetButtonDown(jump));
    input.BeginFrame();
    input.SetButton(jump, InputSource::OnScreen, false);
    EXPECT_TRUE(input.GetButton(jump));
    EXPECT_FALSE(input.GetButtonUp(jump));
    input.BeginFrame();
    input.SetButton(jump, InputSource::Script, false);
    EXPECT_FALSE(input.GetButton(jump));
    EXPECT_TRUE(input.GetButtonUp(jump));
}

// Button() looks a name up and registers it if it is new, while FindButton() and the readers that
// take a name only look. A misspelled name in a reader therefore gives false and leaves the table
// as it was.
TEST(InputButtons, NamesResolveToStableIds) {
    Input input;
    EXPECT_EQ(input.Button("Jump"), Input::JumpButton);
    EXPECT_EQ(input.Button("Run"), Input::RunButton);
    EXPECT_EQ(input.Button("Cancel"), Input::CancelButton);
    EXPECT_EQ(input.Button("Meow"), Input::MeowButton);
    EXPECT_EQ(input.Button("Swipe"), Input::SwipeButton);
    EXPECT_EQ(input.Axis("Horizontal"), Input::HorizontalAxis);
    EXPECT_EQ(input.Axis("Mouse Y"), Input::MouseYAxis);

    EXPECT_FALSE(input.FindButton("Dance").IsValid());
    EXPECT_FALSE(input.GetButton("Dance"));
    EXPECT_FALSE(input.FindButton("Dance").IsValid()) << "reading by name must not register";
    // The first call registers the name and the second must return the same id, so callers can
    // keep an id instead of looking the name up again.
    const ButtonId dance = input.Button("Dance");
    ASSERT_TRUE(dance.IsValid());
    EXPECT_EQ(input.Button("Dance"), dance);
    EXPECT_NE(dance, Input::JumpButton);
    EXPECT_EQ(input.ButtonName(dance), "Dance");

    input.BeginFrame();
    input.SetButton(dance, InputSource::OnScreen, true);
    EXPECT_TRUE(input.GetButtonDown("Dance"));
    EXPECT_FALSE(input.GetButton(Input::JumpButton));
}

// Sources are not added together: the value furthest from zero is taken with its sign. For 0.3,
// -0.8 and 0.5 the magnitudes are 0.3, 0.8 and 0.5, so the result is -0.8, where a sum would give
// 0.
TEST(InputAxes, LargestMagnitudeAcrossSourcesWins) {
    struct Case {
        float keyboard, onScreen, script, expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f},     // joystick resting at 0 does not cancel the keyboard
        {0.0f, -0.4f, 0.0f, -0.4f},
        {0.3f, -0.8f, 0.5f, -0.8f},   // by magnitude, sign kept
        {-1.0f, 1.0f, 0.0f, -1.0f},   // a tie goes to the first source
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Input input;
        input.SetAxis(Input::VerticalAxis, InputSource::Keyboard, c.keyboard);
        input.SetAxis(Input::VerticalAxis, InputSource::OnScreen, c.onScreen);
        input.SetAxis(Input::VerticalAxis, InputSource::Script, c.script);
        EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis), c.expected)
            << c.keyboard << " " << c.onScreen << " " << c.script;
        // Asking for one source returns what that source set, even when another source wins the
        // combined value.
        EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis, InputSource::OnScreen), c.onScreen);
        EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.0f);
    }
}

// An axis value is a level and not an edge: a source sets it once and it stands until that source
// sets another, so a joystick held still need not report again.
TEST(InputAxes, ValuesPersistAcrossFrames) {
    Input input;
    input.SetAxis(Input::HorizontalAxis, InputSource::OnScreen, 0.6f);
    input.BeginFrame();
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.6f);
}

TEST(InputKeys, DefaultBindingsDriveAxesAndButtons) {
    struct AxisCase {
        KeyCode key;
        AxisId axis;
        float value;
    };
    const AxisCase axisCases[] = {
        {KeyCode::W, Input::VerticalAxis, 1.0f},     {KeyCode::Up, Input::VerticalAxis, 1.0f},
        {KeyCode::S, Input::VerticalAxis, -1.0f},    {KeyCode::Down, Input::VerticalAxis, -1.0f},
        {KeyCode::D, Input::HorizontalAxis, 1.0f},   {KeyCode::Right, Input::HorizontalAxis, 1.0f},
        {KeyCode::A, Input::HorizontalAxis, -1.0f},  {KeyCode::Left, Input::HorizontalAxis, -1.0f},
    };
    for (const AxisCase& c : axisCases) {
        Input input;
        input.BeginFrame();
        input.SetKey(c.key, true);
        EXPECT_FLOAT_EQ(input.GetAxis(c.axis), c.value) << KeyName(c.key);
        EXPECT_FLOAT_EQ(input.GetAxis(c.axis, InputSource::Keyboard), c.value) << KeyName(c.key);
        // The release is put in a later frame on purpose. In the frame of the press it would be
        // held back, and the axis would still read its full value below.
        input.BeginFrame();
        input.SetKey(c.key, false);
        EXPECT_FLOAT_EQ(input.GetAxis(c.axis), 0.0f) << KeyName(c.key);
    }

    struct ButtonCase {
        KeyCode key;
        ButtonId button;
    };
    const ButtonCase buttonCases[] = {
        {KeyCode::Space, Input::JumpButton},     {KeyCode::LeftShift, Input::RunButton},
        {KeyCode::RightShift, Input::RunButton}, {KeyCode::Escape, Input::CancelButton},
        {KeyCode::Return, Input::SubmitButton},  {KeyCode::M, Input::MeowButton},
        {KeyCode::E, Input::SwipeButton},
    };
    for (const ButtonCase& c : buttonCases) {
        Input input;
        input.BeginFrame();
        input.SetKey(c.key, true);
        EXPECT_TRUE(input.GetButtonDown(c.button)) << KeyName(c.key);
        EXPECT_TRUE(input.GetKeyDown(c.key)) << KeyName(c.key);
        // As with the axes, a new frame is needed before the release, or the up edges would not
        // show until the frame after.
        input.BeginFrame();
        input.SetKey(c.key, false);
        EXPECT_TRUE(input.GetButtonUp(c.button)) << KeyName(c.key);
        EXPECT_TRUE(input.GetKeyUp(c.key)) << KeyName(c.key);
    }
}

// Keys bound to one axis add up by direction, and each direction counts once however many of its
// keys are down. Keys bound to one button hold it together, just as separate sources do.
TEST(InputKeys, KeysSharingATargetCombine) {
    Input input;
    input.BeginFrame();
    input.SetKey(KeyCode::A, true);
    input.SetKey(KeyCode::Right, true);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.0f) << "opposite keys cancel";
    // A gives -1 while Right and D both give +1. Counting each key would make 1, but the two
    // positive keys count as a single +1, so the axis stays at 0.
    input.SetKey(KeyCode::D, true);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.0f) << "two keys one way still count once";
    input.BeginFrame();
    // Right and D went down in the previous frame, so their releases act at once and leave A alone
    // with -1.
    input.SetKey(KeyCode::Right, false);
    input.SetKey(KeyCode::D, false);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), -1.0f);

    input.SetKey(KeyCode::LeftShift, true);
    input.BeginFrame();
    input.SetKey(KeyCode::RightShift, true);
    input.BeginFrame();
    input.SetKey(KeyCode::LeftShift, false);
    EXPECT_TRUE(input.GetButton(Input::RunButton)) << "the other shift still holds Run";
    EXPECT_FALSE(input.GetButtonUp(Input::RunButton));
    input.BeginFrame();
    input.SetKey(KeyCode::RightShift, false);
    EXPECT_TRUE(input.GetButtonUp(Input::RunButton));
}

// Keys write to the Keyboard source and the joystick to OnScreen, so neither overwrites the other.
// With W held, 1.0 beats -0.5 by magnitude; once W is let go the Keyboard part is 0 and the
// joystick's -0.5, kept all along, takes over.
TEST(InputKeys, KeyboardAndJoystickFeedOneAxisSeparately) {
    Input input;
    input.BeginFrame();
    input.SetKey(KeyCode::W, true);
    input.SetAxis(Input::VerticalAxis, InputSource::OnScreen, 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis), 1.0f);
    input.SetAxis(Input::VerticalAxis, InputSource::OnScreen, -0.5f);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis), 1.0f);
    input.BeginFrame();
    input.SetKey(KeyCode::W, false);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis), -0.5f);
}

// The held-back release covers axes driven by keys too. Without it a tap shorter than a frame
// would read 0 and move nothing.
TEST(InputKeys, KeyTappedWithinAFrameStillMovesTheAxisForAFrame) {
    Input input;
    input.BeginFrame();
    input.SetKey(KeyCode::D, true);
    input.SetKey(KeyCode::D, false);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 1.0f);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.0f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::D));
}

TEST(InputKeys, RebindingReleasesWhatTheKeyHeld) {
    Input input;
    const ButtonId dance = input.Button("Dance");
    input.BeginFrame();
    input.SetKey(KeyCode::Space, true);
    input.BeginFrame();
    // The binding changes while Space is down. No key event arrives, yet the old button goes up
    // and the new one goes down in this same frame, so Jump is not left stuck with no key to
    // release it.
    input.BindKey(KeyCode::Space, dance);
    EXPECT_TRUE(input.GetButtonUp(Input::JumpButton));
    EXPECT_TRUE(input.GetButtonDown(dance)) << "the key is still held, now for its new button";

    // A key has separate places for a button and an axis. The scale is applied at once to the held
    // key, so the axis reads 0.5 without a new press.
    input.BindKey(KeyCode::Space, Input::HorizontalAxis, 0.5f);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.5f);
    EXPECT_TRUE(input.GetButton(dance)) << "an axis binding leaves the button binding alone";

    input.BeginFrame();
    // Unbinding drops the button and the axis binding together and lets go of both targets, but
    // the physical key state is tracked apart from its bindings and stays held.
    input.UnbindKey(KeyCode::Space);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::HorizontalAxis), 0.0f);
    EXPECT_FALSE(input.GetButton(dance));
    EXPECT_TRUE(input.GetButtonUp(dance));
    EXPECT_TRUE(input.GetKey(KeyCode::Space)) << "the key itself stays held";
}

TEST(InputKeys, NamesRoundTripAndIgnoreCase) {
    // The loop starts at 1 because code 0 is left out of the round trip. Each code from there up
    // to KeyCodeCount needs a name of its own: two keys sharing a name would parse back to the
    // same code and one would fail.
    for (int k = 1; k < KeyCodeCount; ++k) {
        const KeyCode key = static_cast<KeyCode>(k);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    const std::pair<const char*, KeyCode> spelled[] = {
        {"escape", KeyCode::Escape}, {"ESC", KeyCode::Escape},    {"f1", KeyCode::F1},
        {"space", KeyCode::Space},   {"a", KeyCode::A},           {"7", KeyCode::Alpha7},
        {"UpArrow", KeyCode::Up},    {"leftshift", KeyCode::LeftShift}, {"Enter", KeyCode::Return},
    };
    for (const auto& [name, key] : spelled) EXPECT_EQ(KeyFromName(name), key) << name;
    // Rejected names give a result that tests false. "Shift" does not say which side, and "Space "
    // shows that blanks are not trimmed.
    for (const char* bad : {"", "None", "F13", "Shift", "Space "}) EXPECT_FALSE(KeyFromName(bad)) << bad;
}

TEST(InputMouse, MovementIsPerFrameAndScaledIntoMouseAxes) {
    Input input;
    input.BeginFrame();
    input.SetMousePosition({100.0f, 100.0f});
    EXPECT_EQ(input.MouseDelta(), glm::vec2(0.0f)) << "the first position is no movement";
    input.BeginFrame();
    input.SetMousePosition({104.0f, 99.0f});
    input.SetMousePosition({110.0f, 95.0f});
    EXPECT_EQ(input.MousePosition(), glm::vec2(110.0f, 95.0f));
    // Movement is measured from where the pointer stood when the frame began, so both reports
    // count: 110 - 100 = 10 and 95 - 100 = -5. The mouse axes are a tenth of that, 1.0 and -0.5.
    EXPECT_EQ(input.MouseDelta(), glm::vec2(10.0f, -5.0f));
    EXPECT_FLOAT_EQ(input.GetAxis(Input::MouseXAxis), 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis(Input::MouseYAxis), -0.5f);
    input.BeginFrame();
    // Without a new report the movement falls back to zero, while the position stays at the last
    // known point.
    EXPECT_EQ(input.MouseDelta(), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(input.GetAxis(Input::MouseXAxis), 0.0f);
    EXPECT_EQ(input.MousePosition(), glm::vec2(110.0f, 95.0f));
}

TEST(InputMouse, LeftButtonMakesATouchOnlyWhenEmulating) {
    Input input;
    EXPECT_FALSE(input.MouseEmulatesTouch());
    input.BeginFrame();
    input.SetMousePosition({10.0f, 20.0f});
    input.SetMouseButton(0, true);
    EXPECT_EQ(input.TouchCount(), 0);
    input.SetMouseButton(0, false);

    input.SetMouseEmulatesTouch(true);
    // This frame ends the click made above, so the press that follows is a new one and starts a
    // new touch.
    input.BeginFrame();
    input.SetMouseButton(0, true);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::MouseFingerId);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // The touch begins where the pointer was last reported, even though that report came before
    // emulation was switched on.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(10.0f, 20.0f));
    input.BeginFrame();
    input.SetMousePosition({15.0f, 20.0f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5.0f, 0.0f));
    input.BeginFrame();
    input.SetMouseButton(0, false);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);

    // A click within one frame is a touch that begins, then ends in the next frame.
    input.SetMouseButton(0, true);
    input.SetMouseButton(0, false);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(0));

    // Switching emulation off takes the touch away.
    input.BeginFrame();
    input.SetMouseButton(0, true);
    input.BeginFrame();
    // The button is still down here, so the touch ends as Canceled and not Ended. It stays listed
    // for this frame so that readers can drop what they had begun.
    input.SetMouseEmulatesTouch(false);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

namespace {

// The touches of a frame as "finger:phase", e.g. "0:B 1:S".
std::string Touches(const Input& input) {
    // Indexed by the numeric value of TouchPhase, so the letters must follow the order Began,
    // Moved, Stationary, Ended, Canceled. A frame without touches gives an empty string.
    static const char Phases[] = {'B', 'M', 'S', 'E', 'C'};
    std::string s;
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch& t = input.GetTouch(i);
        if (!s.empty()) s += ' ';
        s += std::to_string(t.fingerId) + ":" + Phases[static_cast<int>(t.phase)];
    }
    return s;
}

} // namespace

// Follows one finger from press to removal. The phase is worked out anew each frame from the
// events that arrived in it, and a touch that ended stays listed for that one frame before it
// goes.
TEST(InputTouches, PhasesFollowTheFinger) {
    Input input;
    input.BeginFrame();
    input.TouchDown(0, {100.0f, 50.0f});
    EXPECT_EQ(Touches(input), "0:B");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));

    input.BeginFrame();
    EXPECT_EQ(Touches(input), "0:S");

    input.BeginFrame();
    input.TouchMove(0, {110.0f, 50.0f});
    input.TouchMove(0, {115.0f, 60.0f});
    EXPECT_EQ(Touches(input), "0:M");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(115.0f, 60.0f));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(15.0f, 10.0f)) << "moves of one frame add up";

    input.BeginFrame();
    input.TouchMove(0, {115.0f, 60.0f});
    EXPECT_EQ(Touches(input), "0:S") << "a move to the same point is no movement";
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));

    input.BeginFrame();
    input.TouchMove(0, {120.0f, 60.0f});
    input.TouchUp(0);
    // Ended wins over Moved when both fall in one frame, but the last movement is kept: 120 - 115
    // = 5.
    EXPECT_EQ(Touches(input), "0:E");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(120.0f, 60.0f));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5.0f, 0.0f));

    input.BeginFrame();
    EXPECT_EQ(Touches(input), "");
}

TEST(InputTouches, SeveralEventsOfOneFrameAreAllSeen) {
    struct Case {
        const char* name;
        std::function<void(Input&)> events;  // delivered in the second frame, finger 0 is down before
        // The first entry is read right after the events, and each further entry one BeginFrame
        // later. An empty string means that no touch is left.
        std::vector<std::string> frames;     // touches in that frame and the following ones
    };
    // One finger shows one phase per frame, so events that would hide a phase wait for later
    // frames. Two taps of finger 1 take four frames, B, E, B, E, before it is gone. A move in the
    // frame of the press is folded into Began, so M does not show. Finger 0 was already down, so
    // lifting it shows E at once and only the new press waits.
    const Case cases[] = {
        {"press and release",
         [](Input& in) { in.TouchDown(1, {5, 5}); in.TouchUp(1); },
         {"0:S 1:B", "0:S 1:E", "0:S"}},
        {"press, move and release",
         [](Input& in) { in.TouchDown(1, {5, 5}); in.TouchMove(1, {9, 5}); in.TouchUp(1); },
         {"0:S 1:B", "0:S 1:E", "0:S"}},
        {"lift and press the same finger again",
         [](Input& in) { in.TouchUp(0); in.TouchDown(0, {7, 7}); },
         {"0:E", "0:B", "0:S"}},
        {"two taps of one finger",
         [](Input& in) { in.TouchDown(1, {5, 5}); in.TouchUp(1); in.TouchDown(1, {6, 6}); in.TouchUp(1); },
         {"0:S 1:B", "0:S 1:E", "0:S 1:B", "0:S 1:E", "0:S"}},
        {"cancel of a new touch",
         [](Input& in) { in.TouchDown(1, {5, 5}); in.TouchCancel(1); },
         {"0:S 1:B", "0:S 1:C", "0:S"}},
        {"events of unknown or lifted fingers are ignored",
         [](Input& in) { in.TouchMove(4, {1, 1}); in.TouchUp(5); in.TouchUp(0); in.TouchMove(0, {3, 3}); in.TouchUp(0); },
         {"0:E", ""}},
    };
    for (const Case& c : cases) {
        Input input;
        input.BeginFrame();
        input.TouchDown(0, {1.0f, 1.0f});
        input.BeginFrame();
        c.events(input);
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            // Frame 0 is already open and holds the events, so beginning another one here would
            // skip the first expected reading.
            if (frame > 0) input.BeginFrame();
            EXPECT_EQ(Touches(input), c.frames[frame]) << c.name << ", frame " << frame;
        }
    }
}

TEST(InputTouches, HeldBackEventsKeepTheirPositions) {
    Input input;
    input.BeginFrame();
    input.TouchDown(3, {10.0f, 10.0f});
    input.TouchMove(3, {12.0f, 10.0f});
    input.TouchUp(3);
    input.TouchDown(3, {40.0f, 40.0f});
    input.TouchMove(3, {41.0f, 40.0f});
    // The move to 12 belongs to the touch now showing and is applied to it. The second press at 40
    // and its move to 41 wait behind the release, and must not shift this touch.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(12.0f, 10.0f));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f)) << "a touch has no movement in its first frame";
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(12.0f, 10.0f));
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // Both waiting events are applied together when the second touch begins, so it starts at 41
    // and not at 40, again with no movement.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(41.0f, 40.0f));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));
}

// Touches are listed in the order they went down, and the limit counts fingers that are down, not
// touches in the list. A refused TouchDown returns false and adds nothing.
TEST(InputTouches, OrderIsKeptAndFingersAreLimited) {
    Input input;
    input.BeginFrame();
    for (int finger = 0; finger < Input::MaxTouches; ++finger)
        EXPECT_TRUE(input.TouchDown(finger, {float(finger), 0.0f}));
    EXPECT_FALSE(input.TouchDown(42, {0.0f, 0.0f})) << "an eleventh finger";
    EXPECT_FALSE(input.TouchDown(3, {0.0f, 0.0f})) << "a finger already down";
    EXPECT_EQ(input.TouchCount(), Input::MaxTouches);

    input.BeginFrame();
    input.TouchUp(2);
    EXPECT_TRUE(input.TouchDown(42, {5.0f, 5.0f})) << "a finger lifted this frame frees its place";
    // The lifted finger is still listed as Ended beside its replacement, so for one frame the list
    // is longer than MaxTouches. Code that sizes a buffer by that constant must allow for this.
    EXPECT_EQ(input.TouchCount(), Input::MaxTouches + 1);
    EXPECT_EQ(input.GetTouch(2).fingerId, 2);
    EXPECT_EQ(input.GetTouch(2).phase, TouchPhase::Ended);

    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), Input::MaxTouches);
    // Removing finger 2 closes the gap without reordering the rest, and 42 stays at the end
    // because it came last.
    const int expected[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 42};
    for (int i = 0; i < input.TouchCount(); ++i) EXPECT_EQ(input.GetTouch(i).fingerId, expected[i]);
    EXPECT_EQ(input.GetTouch(9).phase, TouchPhase::Stationary);
}

TEST(InputTouches, DragReportsEveryFramesMovement) {
    Input input;
    input.BeginFrame();
    input.TouchDown(0, {0.0f, 0.0f});
    glm::vec2 total(0.0f);
    // In frame n the finger is at (10n, 4n), so each delta is (10, 4) and five of them add up to
    // (50, 20). That equals the final position because the touch began at the origin.
    for (int frame = 1; frame <= 5; ++frame) {
        input.BeginFrame();
        input.TouchMove(0, {frame * 10.0f, frame * 4.0f});
        ASSERT_EQ(input.TouchCount(), 1);
        EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
        EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(10.0f, 4.0f));
        total += input.GetTouch(0).deltaPosition;
    }
    EXPECT_EQ(total, input.GetTouch(0).position);
}

// Only real use changes the last device: a press, a pointer that truly moves or a finger.
// Releases, a repeated pointer position and values set by Script leave it alone, so code that
// steers the game cannot pass for the player.
TEST(InputDevices, TheLastDeviceUsedIsTheOneThatActedNotTheOneThatWasMerelyReported) {
    struct Case {
        const char* what;
        std::function<void(Input&)> act;
        InputDevice expected;
    };
    const Case cases[] = {
        {"a key going down", [](Input& in) { in.SetKey(KeyCode::W, true); }, InputDevice::KeyboardMouse},
        {"a key let go (pressed before the pad)", [](Input& in) { in.SetKey(KeyCode::W, false); }, InputDevice::Gamepad},
        {"a mouse button", [](Input& in) { in.SetMouseButton(2, true); }, InputDevice::KeyboardMouse},
        {"the mouse moving", [](Input& in) { in.SetMousePosition({20, 20}); }, InputDevice::KeyboardMouse},
        {"the mouse reported where it already is", [](Input& in) { in.SetMousePosition({10, 10}); }, InputDevice::Gamepad},
        {"a finger", [](Input& in) { in.TouchDown(0, {300, 300}); }, InputDevice::Touch},
        {"the script's axis", [](Input& in) { in.SetAxis(Input::HorizontalAxis, InputSource::Script, 1.0f); }, InputDevice::Gamepad},
        {"the script's button", [](Input& in) { in.SetButton(Input::JumpButton, InputSource::Script, true); }, InputDevice::Gamepad},
    };
    for (const Case& c : cases) {
        Input in;
        // Sets the point that the "where it already is" case repeats; without it that report would
        // be the first one and not a repeat.
        in.SetMousePosition({10, 10});  // the first report of the pointer
        in.SetKey(KeyCode::W, true);
        EXPECT_EQ(in.LastDevice(), InputDevice::KeyboardMouse);
        // Moves the answer away from KeyboardMouse, so a case that expects Gamepad shows that its
        // event changed nothing.
        in.NoteDevice(InputDevice::Gamepad);
        c.act(in);
        EXPECT_EQ(in.LastDevice(), c.expected) << c.what;
    }
}

// Edges are kept per source as well as for the button as a whole. Space holds Jump through
// Keyboard from the frame before, so the gamepad's press changes only its own edge, and Keyboard's
// has already passed.
TEST(InputDevices, ASourcesOwnPressShowsEvenWhileAnotherSourceHoldsTheButton) {
    Input in;
    in.SetKey(KeyCode::Space, true);
    in.BeginFrame();
    in.SetButton(Input::JumpButton, InputSource::Gamepad, true);
    EXPECT_FALSE(in.GetButtonDown(Input::JumpButton)) << "held already: no new press of the button";
    EXPECT_TRUE(in.GetButtonDown(Input::JumpButton, InputSource::Gamepad));
    EXPECT_FALSE(in.GetButtonDown(Input::JumpButton, InputSource::Keyboard));
    in.BeginFrame();
    EXPECT_FALSE(in.GetButtonDown(Input::JumpButton, InputSource::Gamepad)) << "one frame only";
}
