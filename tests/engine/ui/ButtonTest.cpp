/*
 * Drives buttons through simulated frames and checks which of them click, in what order their
 * click handlers run, and which of several overlapping ones a pointer reaches. Input is changed
 * inside a UiWorld Step or sent as a Tap, and results are read back from click counters, from
 * recorded notes or from the painted quads. Later checks within a test build on the counts and the
 * hierarchy left by earlier steps, so the order of the taps matters.
 */
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestWorld.h"
#include <functional>
#include <nlohmann/json.hpp>

using namespace ui_test;

namespace {

// Collects strings in call order, so one list can show how scene calls and code listeners
// interleave. The scene text names it as a component type, which is why it is a registered
// component and not a plain struct.
class ClickJournal : public engine::Component {
public:
    std::vector<std::string> notes;
    void Note(const std::string& s) { notes.push_back(s); }
};

// Scene text finds the method by the string "Note", so that name has to match the "operation"
// values in the JSON further down.
PURRVALE_REGISTER(ClickJournal) { type.Operation("Note", &ClickJournal::Note); }

constexpr glm::vec2 kOnA{150, 150}, kOnB{550, 150}, kNowhere{1500, 900};

// Members initialise in declaration order: the world comes before the objects made in it, and the
// counters before the buttons that receive their addresses. A sits under the holder and B directly
// on the canvas, so a group added to the holder affects A without touching B.
struct TwoButtons {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& holder = w.AddElement(canvas, "Holder", At({0, 0}, {1920, 1080}));
    int clicksA = 0, clicksB = 0;
    engine::Button& a = w.AddButton(holder, "A", At({100, 100}, {200, 200}), &clicksA);
    engine::Button& b = w.AddButton(canvas, "B", At({500, 100}, {200, 200}), &clicksB);

    // Each helper spends one whole Step, so a Down followed by an Up is seen as a press and a
    // release in separate frames.
    void Down(glm::vec2 at, int finger = 0) { w.Step([&] { w.input.TouchDown(finger, at); }); }
    void Move(glm::vec2 to, int finger = 0) { w.Step([&] { w.input.TouchMove(finger, to); }); }
    void Up(int finger = 0) { w.Step([&] { w.input.TouchUp(finger); }); }
};

} // namespace

TEST(UiButton, ClickNeedsAReleaseOverTheButtonThatGotThePressWhileItCanBeClicked) {
    struct Case {
        const char* what;
        // Receives a fixture that has had no input yet and performs the whole gesture; the loop
        // below then compares the two counters.
        std::function<void(TwoButtons&)> play;
        int clicksA, clicksB;
    };
    const Case cases[] = {
        {"tap", [](TwoButtons& t) { t.Down(kOnA); t.Up(); }, 1, 0},
        {"held for a while", [](TwoButtons& t) { t.Down(kOnA); t.w.Step(); t.w.Step(); t.Up(); }, 1, 0},
        {"dragged off", [](TwoButtons& t) { t.Down(kOnA); t.Move(kNowhere); t.Up(); }, 0, 0},
        {"dragged off and back", [](TwoButtons& t) { t.Down(kOnA); t.Move(kNowhere); t.Move(kOnA + 20.0f); t.Up(); }, 1, 0},
        {"pressed elsewhere, released on it", [](TwoButtons& t) { t.Down(kNowhere); t.Move(kOnA); t.Up(); }, 0, 0},
        {"pressed on one, released on the other", [](TwoButtons& t) { t.Down(kOnA); t.Move(kOnB); t.Up(); }, 0, 0},
        {"made non-interactable while held", [](TwoButtons& t) { t.Down(kOnA); t.a.interactable = false; t.Up(); }, 0, 0},
        {"its group made non-interactable while held",
         [](TwoButtons& t) { t.Down(kOnA); t.holder.AddComponent<engine::CanvasGroup>().interactable = false; t.Up(); }, 0, 0},
        {"component disabled while held", [](TwoButtons& t) { t.Down(kOnA); t.a.SetEnabled(false); t.Up(); }, 0, 0},
        {"hidden while held, shown again", [](TwoButtons& t) {
             // The release happens while the button is inactive. Showing it again and stepping
             // once more gives a remembered press the chance to click late, which would raise the
             // count above 0.
             t.Down(kOnA);
             t.a.GetGameObject().SetActive(false);
             t.Up();
             t.a.GetGameObject().SetActive(true);
             t.w.Step();
         }, 0, 0},
        {"touch cancelled", [](TwoButtons& t) { t.Down(kOnA); t.w.Step([&] { t.w.input.TouchCancel(0); }); }, 0, 0},
        {"press and lift in one frame", [](TwoButtons& t) {
             // Both events reach the input before a single Step, so neither may swallow the other.
             // The second Step leaves room for a click that arrives a frame later, and the count
             // must still be exactly 1.
             t.w.Step([&] { t.w.input.TouchDown(0, kOnB); t.w.input.TouchUp(0); });
             t.w.Step();
         }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps held fingers, disabled components and counts from
        // leaking into the next one.
        TwoButtons t;
        c.play(t);
        EXPECT_EQ(t.clicksA, c.clicksA);
        EXPECT_EQ(t.clicksB, c.clicksB);
    }
}

TEST(UiButton, FingersPressAndClickIndependently) {
    TwoButtons t;
    t.Down(kOnA, 0);
    t.Down(kOnB, 1);
    // A third finger wanders onto A and lifts there: it never pressed A.
    t.Down(kNowhere, 2);
    t.Move(kOnA, 2);
    // Finger 0 is still holding A here, so A is in a pressed state while another finger lifts over
    // it. The click has to depend on which finger pressed, not just on A being pressed.
    t.Up(2);
    EXPECT_EQ(t.clicksA, 0);
    t.Up(0);
    EXPECT_EQ(t.clicksA, 1);
    EXPECT_EQ(t.clicksB, 0);
    t.Up(1);
    EXPECT_EQ(t.clicksB, 1);
}

TEST(UiButton, MouseClicksAsPointerMinusOneAndOnePressIsHandledOnce) {
    for (bool emulate : {false, true}) {
        SCOPED_TRACE(emulate ? "mouse emulates touch" : "plain mouse");
        TwoButtons t;
        t.w.input.SetMouseEmulatesTouch(emulate);
        t.w.Step([&] { t.w.input.SetMousePosition(kOnA); });
        t.w.Step([&] { t.w.input.SetMouseButton(0, true); });
        // The press belongs to the mouse's id in both modes; with emulation on it must not turn up
        // as finger 0 as well.
        EXPECT_TRUE(t.w.ui.IsPointerOverUI(engine::Input::MouseFingerId));
        EXPECT_FALSE(t.w.ui.IsPointerOverUI(0));
        t.w.Step([&] { t.w.input.SetMouseButton(0, false); });
        // An extra frame lets a duplicate click show itself, should the same press be handled once
        // as mouse and once as touch.
        t.w.Step();
        EXPECT_EQ(t.clicksA, 1);
        // The mouse's pointer stays (hovering); an emulated touch's goes with its release.
        EXPECT_EQ(t.w.ui.IsPointerOverUI(engine::Input::MouseFingerId), !emulate);
    }
}

TEST(UiButton, PressingALabelClicksTheButtonItBelongsTo) {
    TwoButtons t;
    // Anchors from 0,0 to 1,1 with zero offset and size stretch the label over the whole of A, so
    // kOnA lands on the text and not on A's own image.
    engine::GameObject& label = t.w.AddElement(t.a.GetGameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    label.AddComponent<engine::Text>().text = "Play";
    // Without this the test could pass for the wrong reason: a press that hit A's image directly
    // would click A too.
    ASSERT_EQ(t.w.ui.Raycast(kOnA), label.GetComponent<engine::Text>());
    t.Down(kOnA);
    t.Up();
    EXPECT_EQ(t.clicksA, 1);
}

TEST(UiButton, SceneCallsRunFirstThenCodeListenersAndRemoveAllKeepsTheScenes) {
    UiWorld w;
    nlohmann::json doc;
    std::string error;
    // Both onClick entries target Journal, which stands after the button in the document, so the
    // loader has to resolve a reference to an object it meets later.
    ASSERT_TRUE(engine::ParseJsonText(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "UiRect"}, {"type": "Canvas"}], "children": [
        {"name": "Play", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 120]}},
          {"type": "Image", "fields": {"color": "#FF8000"}},
          {"type": "Button", "fields": {"onClick": [
            {"target": "@Journal", "operation": "Note", "argument": "scene 1"},
            {"target": "@Journal", "operation": "Note", "argument": "scene 2"}]}}]}]},
      {"name": "Journal", "components": [{"type": "ClickJournal"}]}
    ]})", "scenes/Menu.json", doc, error)) << error;
    engine::SceneLoader loader{engine::ContentPaths{}};
    engine::Scene& scene = w.world.CreateScene("Menu");
    std::vector<std::string> errors;
    // The message is evaluated only when the assertion fails, so errors[0] is not read from an
    // empty list after a successful build.
    ASSERT_TRUE(loader.Build(doc, "scenes/Menu.json", scene, nullptr, errors)) << errors[0];
    w.world.Activate(scene);

    auto* button = w.world.Find("Canvas/Play")->GetComponent<engine::Button>();
    // A reference into the component, shared with the listener below. The list is therefore
    // emptied in place between taps, and the component must outlive the button's use of the
    // listener.
    auto& notes = w.world.Find("Journal")->GetComponent<ClickJournal>()->notes;
    ASSERT_TRUE(button);
    button->onClick.AddListener([&notes] { notes.push_back("code"); });

    w.Tap({960, 540});
    EXPECT_EQ(notes, (std::vector<std::string>{"scene 1", "scene 2", "code"}));

    notes.clear();
    button->onClick.RemoveAllListeners();
    w.Tap({960, 540});
    EXPECT_EQ(notes, (std::vector<std::string>{"scene 1", "scene 2"}));
}

TEST(UiHitOrder, SortingOrderThenHierarchyPickTheTopMostAndTheDrawingOrder) {
    UiWorld w;
    // Made first but sorted last: on top.
    engine::GameObject& front = w.AddCanvas("Front", 5);
    engine::GameObject& back = w.AddCanvas("Back", 0);
    int top = 0, first = 0, second = 0;
    engine::Button& t = w.AddButton(front, "T", At({0, 0}, {100, 100}), &top);
    engine::Button& s1 = w.AddButton(back, "S1", At({0, 0}, {300, 300}), &first);
    // The child has an image but no button. At 50,50 it covers S1, while S2, a later sibling of
    // S1, covers both.
    w.AddPanel(s1.GetGameObject(), "S1Child", At({0, 0}, {200, 200}), {0, 0, 1, 1});
    engine::Button& s2 = w.AddButton(back, "S2", At({0, 0}, {150, 150}), &second);
    t.GetGameObject().GetComponent<engine::Image>()->color = {1, 0, 0, 1};
    s1.GetGameObject().GetComponent<engine::Image>()->color = {0, 1, 0, 1};
    s2.GetGameObject().GetComponent<engine::Image>()->color = {1, 1, 0, 1};

    // Painting runs from back to front: S1 green, its child blue, S2 yellow, then T red, whose
    // canvas has order 5 against 0.
    const auto quads = PaintedQuads(w.ui);
    ASSERT_EQ(quads.size(), 4u);
    const std::array<std::array<uint8_t, 3>, 4> order{{{0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 0}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quads[i].r, order[i][0]) << i;
        EXPECT_EQ(quads[i].g, order[i][1]) << i;
        EXPECT_EQ(quads[i].b, order[i][2]) << i;
    }

    // The point 50,50 lies inside all four rectangles. Each following step takes away the current
    // winner, so the hit moves one layer down: T, then S2, then S1 through its child.
    w.Tap({50, 50});
    EXPECT_EQ(top, 1);
    t.GetGameObject().SetActive(false);
    w.Tap({50, 50});
    EXPECT_EQ(second, 1) << "a later sibling is over an earlier one and its children";
    s2.GetGameObject().GetComponent<engine::Image>()->raycastTarget = false;
    w.Tap({50, 50});
    EXPECT_EQ(first, 1) << "the child image has no receiver of its own: its parent's button gets it";
    // Raising the back canvas's order puts it in front.
    t.GetGameObject().SetActive(true);
    // 6 beats Front's 5. S2's image still ignores rays, so the tap goes through S1's child to S1
    // for its second click, and T stays at 1.
    back.GetComponent<engine::Canvas>()->sortingOrder = 6;
    w.Tap({50, 50});
    EXPECT_EQ(first, 2);
    EXPECT_EQ(top, 1);
}
