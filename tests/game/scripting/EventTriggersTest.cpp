// Lifecycle-driven event lists: creation and start fire once, enable and disable every time.
#include "game/scripting/EventTriggers.h"
#include "tests/game/scripting/ScriptingTestWorld.h"

using namespace scripting_test;
using game::EventTriggers;

TEST(TriggerOnLifecycle, CreationAndStartFireOnceEnableAndDisableEachTime) {
    std::vector<std::string> log; // outlives the world, whose teardown still records a disable
    ScriptingWorld w;
    engine::GameObject& parent = w.Object("Room");
    engine::GameObject& o = w.Object("Lamp", {}, &parent);
    o.SetActive(false);
    auto& events = o.AddComponent<EventTriggers>();
    Record(events.OnAwakeEvent, log, "awake");
    Record(events.OnEnableEvent, log, "enable");
    Record(events.OnStartEvent, log, "start");
    Record(events.OnDisableEvents, log, "disable");
    w.Step(2);
    EXPECT_TRUE(log.empty()) << "an object inactive from the outset gets no calls";

    o.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"})) << "start waits for the next frame";
    w.Step();
    parent.SetActive(false); // through the parent
    parent.SetActive(true);
    events.SetEnabled(false); // through the component's own flag
    events.SetEnabled(true);
    w.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "disable", "enable", "disable", "enable"}));
}

TEST(TriggerOnLifecycle, AnUnloadingSceneIsNotASwitchOff) {
    // A switched-off target counted by its disable list must not count again when its level is left:
    // the list fires for switch-offs during play, not while the scene goes away.
    std::vector<std::string> log;
    ScriptingWorld w;
    engine::Scene& level = w.world.CreateScene("Level");
    engine::GameObject& target = level.CreateObject("Target");
    engine::GameObject& other = level.CreateObject("Other");
    Record(target.AddComponent<EventTriggers>().OnDisableEvents, log, "target off");
    Record(other.AddComponent<EventTriggers>().OnDisableEvents, log, "other off");
    w.world.Activate(level);
    w.Step();
    target.SetActive(false);
    EXPECT_EQ(log, std::vector<std::string>{"target off"});
    w.world.Unload("Level");
    w.Step();
    EXPECT_EQ(w.world.FindScene("Level"), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"target off"}) << "the unload fired a disable list";
}
