// Trigger volumes driven by real physics: tag matching, the conditional slots and the exit rule's
// hiding of a bound action button.
#include "game/scripting/ButtonEventsAssign.h"
#include "game/scripting/ConditionalTriggerEvents.h"
#include "game/scripting/TriggerEvents.h"
#include "tests/game/scripting/ScriptingTestWorld.h"

using namespace scripting_test;
using game::ButtonEventsAssign;
using game::ConditionalTriggerEvents;
using game::TriggerEvents;

namespace {

// The tests take the origin as within the volume and ten units along X as clear of it, so each
// MoveTo from one to the other is exactly one entry or one exit.
constexpr glm::vec3 kInside{0, 0, 0}, kOutside{10, 0, 0};

// Shared start for tests that compare call order: the notes of all recorded events land in one
// log, so its sequence shows what ran before what. The world has to be declared before the
// trigger, because members are initialized in declaration order and the trigger is created in that
// world. The trigger is a reference only; it is valid as long as the world keeps the component.
struct VolumeScene {
    ScriptingWorld w;
    std::vector<std::string> log;
    TriggerEvents& trigger = w.Volume("Door").AddComponent<TriggerEvents>();

    VolumeScene() {
        Record(trigger.OnTriggerEnterEvent, log, "enter");
        Record(trigger.OnTriggerExitEvent, log, "exit");
    }
    // Creates the conditional but plugs it into no slot; a test does that itself. The object's
    // name is also the note written to the log, so two conditionals in one scene need different
    // names to be told apart.
    ConditionalTriggerEvents& Conditional(const std::string& name) {
        auto& c = w.Object(name).AddComponent<ConditionalTriggerEvents>();
        Record(c.OnTriggerEvent, log, name);
        return c;
    }
};

} // namespace

// Tags are matched entry by entry, and each match runs the whole enter list followed by the
// conditional. With {"Player", "Player"} one entry logs enter, Cond, enter, Cond, not enter,
// enter, Cond, Cond.
TEST(TriggerEvents, EveryMatchingTagEntryFiresTheListsForEachEntryAndExit) {
    const struct {
        const char* what;
        std::vector<std::string> tags;
        std::string colliderTag;
        // The log of a single entry. The expectation for leaving and coming back is derived from
        // it further down, so a new case has to fill in this list only.
        std::vector<std::string> onEnter;
    } cases[] = {
        {"default list, player", {"Player"}, "Player", {"enter", "Cond"}},
        {"default list, other tag", {"Player"}, "Untagged", {}},
        {"tags compare case-sensitively", {"player"}, "Player", {}},
        {"a later entry matches", {"Enemy", "Player"}, "Player", {"enter", "Cond"}},
        {"duplicated tag fires twice", {"Player", "Player"}, "Player", {"enter", "Cond", "enter", "Cond"}},
        {"only the matching entries", {"Player", "Enemy", "Player"}, "Enemy", {"enter", "Cond"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so tags, colliders and notes of one case cannot reach the
        // next.
        VolumeScene s;
        s.trigger.TriggerTags = c.tags;
        s.trigger.AddOnEnterConditionalEvent(&s.Conditional("Cond"));
        engine::GameObject& cat = s.w.Mover("Cat", c.colliderTag);
        // These steps also show that the mover does not start inside the volume: an early entry
        // would leave notes here and spoil the exact comparison after the move.
        s.w.Step(2);
        EXPECT_TRUE(s.log.empty()) << "plugging a conditional in does not fire it";

        s.w.MoveTo(cat, kInside);
        EXPECT_EQ(s.log, c.onEnter);

        // No count of colliders inside is kept: every new entry fires again.
        s.log.clear();
        s.w.MoveTo(cat, kOutside);
        s.w.MoveTo(cat, kInside);
        // The exit list fires once per matching entry too, so there is one "exit" for each "enter"
        // note. "Cond" gets no counterpart, since it sits in the enter slot alone. For the
        // duplicated tag this gives exit, exit, enter, Cond, enter, Cond.
        std::vector<std::string> expected;
        for (const auto& note : c.onEnter)
            if (note == "enter") expected.push_back("exit");
        expected.insert(expected.end(), c.onEnter.begin(), c.onEnter.end());
        EXPECT_EQ(s.log, expected);
    }
}

// The enter slot holds one conditional. Both stay alive throughout, so A's absence from the log
// can only come from B having taken its place.
TEST(TriggerEvents, AddingAConditionalReplacesTheOneBefore) {
    VolumeScene s;
    auto& a = s.Conditional("A");
    auto& b = s.Conditional("B");
    s.trigger.AddOnEnterConditionalEvent(&a);
    s.trigger.AddOnEnterConditionalEvent(&b);
    engine::GameObject& cat = s.w.Mover("Cat", "Player");

    s.w.MoveTo(cat, kInside);
    s.w.MoveTo(cat, kOutside);
    s.w.MoveTo(cat, kInside);
    EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "B", "exit", "enter", "B"}))
        << "the enter slot stays plugged in across entries and does not fire on exit";
}

// The first exit proves that the slot was filled and runs after the exit list; the second shows
// that removal empties the slot and leaves the list itself working.
TEST(TriggerEvents, RemovingTheExitConditionalBetweenTwoExitsStopsItFromTheSecond) {
    VolumeScene s;
    s.trigger.AddOnExitConditionalEvent(&s.Conditional("Cond"));
    engine::GameObject& cat = s.w.Mover("Cat", "Player");

    s.w.MoveTo(cat, kInside);
    s.w.MoveTo(cat, kOutside);
    s.trigger.RemoveOnExitConditionalEvent();
    s.w.MoveTo(cat, kInside);
    s.w.MoveTo(cat, kOutside);
    EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "exit", "Cond", "enter", "exit"}));
}

TEST(TriggerEvents, ADestroyedConditionalIsSkipped) {
    VolumeScene s;
    auto& cond = s.Conditional("Cond");
    s.trigger.AddOnEnterConditionalEvent(&cond);
    // Destroyed after it was plugged in, so the slot was set and the trigger has to find out at
    // entry that its target is gone. The enter list must still run. The local reference must not
    // be used after this line.
    s.w.world.Destroy(&cond.GetGameObject());
    engine::GameObject& cat = s.w.Mover("Cat", "Player");
    s.w.MoveTo(cat, kInside);
    EXPECT_EQ(s.log, (std::vector<std::string>{"enter"}));
}

// The action button: walking in binds and shows it, a press acts once, walking out hides it.
TEST(TriggerEvents, WalkingInShowsTheActionButtonAndWalkingOutHidesIt) {
    VolumeScene s;
    engine::Button& button = s.w.AddButton("Action");
    // Taken while the button is still active. The same point is tapped later when the button is
    // hidden, to show that nothing answers there.
    const glm::vec2 centre = s.w.CentreOf("Canvas/Action");
    button.GetGameObject().SetActive(false);
    // The binding has to sit on the trigger's own object, because that is the only place the exit
    // rule looks for a button to hide.
    auto& binding = s.trigger.GetGameObject().AddComponent<ButtonEventsAssign>();
    binding.Button.Reset(&button);
    Record(binding.OnButtonClick, s.log, "press");
    // The enter list calls AssignEvents, which shows the button and binds the click. Since the
    // button was hidden above, seeing it active after the entry proves that this call ran.
    AddCall(s.trigger.OnTriggerEnterEvent, binding, "AssignEvents");
    engine::GameObject& cat = s.w.Mover("Cat", "Player");

    s.w.MoveTo(cat, kInside);
    EXPECT_TRUE(button.GetGameObject().ActiveSelf());
    s.w.Tap(centre);
    EXPECT_FALSE(button.GetGameObject().ActiveSelf()) << "one press, then the button goes";
    s.w.Tap(centre);
    EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "press"}));

    // A second round in which the button is not pressed: entering shows it again after the earlier
    // press had hidden it, and this time leaving is what hides it. The log is not cleared, so the
    // final list covers both rounds.
    s.w.MoveTo(cat, kOutside);
    s.w.MoveTo(cat, kInside);
    EXPECT_TRUE(button.GetGameObject().ActiveSelf());
    s.w.MoveTo(cat, kOutside);
    EXPECT_FALSE(button.GetGameObject().ActiveSelf());
    s.w.Tap(centre);
    EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "press", "exit", "enter", "exit"}));
}

// Nothing is added to the exit list here, so the hiding must come from the trigger itself. It
// hides the button's object and does not undo the binding.
TEST(TriggerEvents, LeavingHidesABoundButtonEvenWithNoExitCallsAndKeepsItsHandler) {
    ScriptingWorld w;
    auto& trigger = w.Volume("Door").AddComponent<TriggerEvents>();
    engine::Button& button = w.AddButton("Action");
    const glm::vec2 centre = w.CentreOf("Canvas/Action");
    auto& binding = trigger.GetGameObject().AddComponent<ButtonEventsAssign>();
    binding.Button.Reset(&button);
    int presses = 0;
    binding.OnButtonClick.AddListener([&] { ++presses; });
    engine::GameObject& cat = w.Mover("Cat", "Player");

    w.MoveTo(cat, kInside);
    // The only binding made in this test, called directly and not through the enter list. The
    // listener count of 1 after leaving therefore means that the exit neither removed the handler
    // nor added another.
    binding.AssignEvents();
    w.MoveTo(cat, kOutside);
    EXPECT_FALSE(button.GetGameObject().ActiveSelf());
    EXPECT_EQ(button.onClick.ListenerCount(), 1u) << "hidden but still bound";

    // Shown again by something else, the old binding still answers.
    button.GetGameObject().SetActive(true);
    w.Step();
    w.Tap(centre);
    EXPECT_EQ(presses, 1);
}

TEST(TriggerEvents, AVolumeWithoutAButtonBindingLeavesOtherButtonsAlone) {
    ScriptingWorld w;
    auto& trigger = w.Volume("Door").AddComponent<TriggerEvents>();
    engine::Button& button = w.AddButton("Action");
    // A binding elsewhere: the exit rule looks on its own object only.
    w.Object("Elsewhere").AddComponent<ButtonEventsAssign>().Button.Reset(&button);
    // Counting exits guards against an empty pass: the button would also stay visible if the
    // volume had never noticed the cat leaving.
    int exits = 0;
    trigger.OnTriggerExitEvent.AddListener([&] { ++exits; });
    engine::GameObject& cat = w.Mover("Cat", "Player");
    w.MoveTo(cat, kInside);
    w.MoveTo(cat, kOutside);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(button.GetGameObject().ActiveSelf());
}

TEST(TriggerEvents, TimeScaleFromAnEventListSetsTheGlobalScale) {
    ScriptingWorld w;
    auto& trigger = w.Volume("Door").AddComponent<TriggerEvents>();
    // Operations are looked up by name together with the kind of argument, the way a wired event
    // list refers to them. A null result has to stop the test, because the pointer goes into the
    // call below.
    const engine::OperationInfo* op = trigger.Type()->FindOperation("TimeScale", engine::ArgKind::Float);
    ASSERT_NE(op, nullptr);
    engine::Argument zero;
    zero.kind = engine::ArgKind::Float;
    zero.floatValue = 0.0f;
    // The trigger is both the source of the event and the target of the call. The argument's kind
    // must be the Float that the operation was looked up with.
    trigger.OnTriggerEnterEvent.AddPersistent({engine::Ref<engine::Object>(&trigger), op, zero});
    engine::GameObject& cat = w.Mover("Cat", "Player");
    w.MoveTo(cat, kInside);
    EXPECT_EQ(w.world.GetClock().TimeScale(), 0.0f);
}
