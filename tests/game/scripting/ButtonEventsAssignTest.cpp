// The shared action button pressed by a real finger: who receives a press, one press per binding,
// the conditional slot, cancelling, and pressing it from code.
#include "game/scripting/ButtonEventsAssign.h"
#include "game/scripting/ButtonInvoker.h"
#include "game/scripting/ConditionalTriggerEvents.h"
#include "tests/game/scripting/ScriptingTestWorld.h"
#include <functional>

using namespace scripting_test;
using game::ButtonEventsAssign;
using game::ButtonInvoker;
using game::ConditionalTriggerEvents;

namespace {

/// One button shared by two bindings; the button also carries a call set in the scene ("scene").
struct SharedButton {
    // Members are built from top to bottom and depend on those above: the button needs the world,
    // centre is read while the button is still active, and both bindings use the button and the
    // log through Binding. Moving a or b higher would use references that are not yet set.
    ScriptingWorld w;
    std::vector<std::string> log;
    engine::Button& button = w.AddButton("Action");
    glm::vec2 centre = w.CentreOf("Canvas/Action");
    ButtonEventsAssign& a = Binding("A");
    ButtonEventsAssign& b = Binding("B");

    SharedButton() {
        auto& sceneCall = w.Object("SceneCall").AddComponent<ConditionalTriggerEvents>();
        Record(sceneCall.OnTriggerEvent, log, "scene");
        // A call added this way is persistent: it is counted apart from run-time listeners and
        // runs before them. That is why "scene" comes first in the logs and remains when a binding
        // is used up or cancelled.
        AddCall(button.onClick, sceneCall, "OnEvent");
        button.GetGameObject().SetActive(false);
    }
    ButtonEventsAssign& Binding(const std::string& name) {
        auto& binding = w.Object(name).AddComponent<ButtonEventsAssign>();
        binding.Button.Reset(&button);
        Record(binding.OnButtonClick, log, name);
        return binding;
    }
    ConditionalTriggerEvents& Conditional(const std::string& name) {
        auto& c = w.Object(name).AddComponent<ConditionalTriggerEvents>();
        Record(c.OnTriggerEvent, log, name);
        return c;
    }
    bool Shown() const { return button.GetGameObject().ActiveSelf(); }
    void Press() { w.Tap(centre); }
    /// Shows the button without binding anything, as other scene wiring might.
    void ShowByOtherMeans() {
        button.GetGameObject().SetActive(true);
        w.Step();
    }
};

} // namespace

// A new binding replaces the one before it, and a press uses it up and hides the button. In the
// fifth case the first press logs "scene" and "A" and hides the button; shown again with no
// binding, it logs just "scene" and stays visible. Each case gets a fresh SharedButton, so nothing
// carries over.
TEST(ButtonEventsAssign, ThePressGoesToTheLastBindingOnlyAndServesOnce) {
    const struct {
        const char* what;
        std::function<void(SharedButton&)> play;
        std::vector<std::string> log;
        bool shownAfter = false; // only a press through a binding hides the button
    } cases[] = {
        {"A binds", [](SharedButton& s) { s.a.AssignEvents(); s.Press(); }, {"scene", "A"}},
        {"A then B bind", [](SharedButton& s) { s.a.AssignEvents(); s.b.AssignEvents(); s.Press(); }, {"scene", "B"}},
        {"B then A bind", [](SharedButton& s) { s.b.AssignEvents(); s.a.AssignEvents(); s.Press(); }, {"scene", "A"}},
        {"a press while hidden", [](SharedButton& s) { s.Press(); }, {}},
        {"second press after the binding was used",
         [](SharedButton& s) { s.a.AssignEvents(); s.Press(); s.ShowByOtherMeans(); s.Press(); },
         {"scene", "A", "scene"}, true},
        {"bound again after the press",
         [](SharedButton& s) { s.a.AssignEvents(); s.Press(); s.b.AssignEvents(); s.Press(); },
         {"scene", "A", "scene", "B"}},
        {"cancelled, then shown by other means",
         [](SharedButton& s) { s.a.AssignEvents(); s.a.CancelAssignEvents(); s.ShowByOtherMeans(); s.Press(); },
         {"scene"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedButton s;
        c.play(s);
        EXPECT_EQ(s.log, c.log);
        EXPECT_EQ(s.Shown(), c.shownAfter);
    }
}

TEST(ButtonEventsAssign, BindingShowsTheButtonAndCancellingHidesIt) {
    SharedButton s;
    s.a.AssignEvents();
    EXPECT_TRUE(s.Shown());
    s.a.CancelAssignEvents();
    EXPECT_FALSE(s.Shown());
    EXPECT_EQ(s.button.onClick.ListenerCount(), 0u);
    EXPECT_EQ(s.button.onClick.PersistentCount(), 1u) << "the scene's own call stays";
}

TEST(ButtonEventsAssign, TheConditionalSlotFiresAfterThePressUntilRemoved) {
    SharedButton s;
    // There is one slot, so Second replaces First. It outlasts the press that uses up the binding:
    // the second round needs only AssignEvents to log "Second" again, and the third logs just
    // "scene" and "A" because the slot has been emptied.
    s.a.AddConditionalEvent(&s.Conditional("First"));
    s.a.AddConditionalEvent(&s.Conditional("Second"));
    s.a.AssignEvents();
    EXPECT_EQ(s.log, std::vector<std::string>{}) << "plugging in fires nothing";
    s.Press();
    s.a.AssignEvents();
    s.Press();
    s.a.RemoveConditionalEvent();
    s.a.AssignEvents();
    s.Press();
    EXPECT_EQ(s.log, (std::vector<std::string>{"scene", "A", "Second", "scene", "A", "Second", "scene", "A"}));
}

TEST(ButtonEventsAssign, ADestroyedBindingIsNotCalled) {
    SharedButton s;
    s.a.AssignEvents();
    // The step after this lets the destruction take effect before the press. "scene" in the log
    // shows that the tap did reach a visible button, so A is missing because its binding is gone,
    // not because the tap missed.
    s.w.world.Destroy(&s.a.GetGameObject());
    s.w.Step();
    s.Press();
    EXPECT_EQ(s.log, (std::vector<std::string>{"scene"}));
}

TEST(ButtonInvoker, PressesTheButtonFromCodeEvenWhenItCannotBeTapped) {
    const struct {
        const char* what;
        bool shown, interactable;
    } cases[] = {
        {"shown", true, true},
        {"hidden", false, true},
        {"not interactable", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedButton s;
        auto& invoker = s.w.Object("Invoker").AddComponent<ButtonInvoker>();
        invoker.Button.Reset(&s.button);
        s.a.AssignEvents();
        // Set after AssignEvents, which shows the button and would undo the hidden case. The
        // invoker must fire the click without regard to visibility or interactable, so all three
        // cases expect the same log.
        s.button.GetGameObject().SetActive(c.shown);
        s.button.interactable = c.interactable;

        invoker.OnClickInvokeButtton();
        EXPECT_EQ(s.log, (std::vector<std::string>{"scene", "A"})) << "scene calls first, then run-time ones";
        EXPECT_FALSE(s.Shown());
        invoker.OnClickInvokeButtton();
        EXPECT_EQ(s.log, (std::vector<std::string>{"scene", "A", "scene"})) << "the binding served its one press";
    }
}
