// A mission step wired only in a scene file, by the names designers use: walk in, press the action
// button, a labelled countdown, then a delayed enable. Also the defaults a newly added component has.
#include "engine/data/SceneLoader.h"
#include "game/scripting/ButtonEventsAssign.h"
#include "game/scripting/ConditionalTriggerEvents.h"
#include "game/scripting/DelayTriggerEvent.h"
#include "game/scripting/EventTriggersDelay.h"
#include "game/scripting/TriggerEvents.h"
#include "tests/game/scripting/ScriptingTestWorld.h"
#include <nlohmann/json.hpp>

using namespace scripting_test;

namespace {

// The chain runs from Door, whose entry list shows Action, through Action's click, which starts
// Timer with 2.0 seconds, to Finish, which is enabled and fires Done after another 0.5. Action,
// Label and Finish start inactive, so finding each one active proves that its step ran. References
// have the form "@path:Component", or "@path" for the object itself, and may name objects that
// come later in the text, as Door does with Bonus and Timer.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "UiRect"}, {"type": "Canvas"}], "children": [
    {"name": "Action", "active": false, "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 120]}},
      {"type": "Image"},
      {"type": "Button"}]},
    {"name": "Label", "active": false, "components": [{"type": "UiRect"}, {"type": "Text"}]}]},
  {"name": "Door", "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
    {"type": "TriggerEvents", "fields": {
      "TriggerTags": ["Player"],
      "OnTriggerEnterEvent": [{"target": "@Door:ButtonEventsAssign", "operation": "AssignEvents"}],
      "OnEnterConditionalEvents": "@Bonus:ConditionalTriggerEvents"}},
    {"type": "ButtonEventsAssign", "fields": {
      "Button": "@Canvas/Action:Button",
      "OnButtonClick": [{"target": "@Timer:DelayTriggerEvent", "operation": "TriggerEvent", "argument": 2.0}]}}]},
  {"name": "Bonus", "components": [{"type": "ConditionalTriggerEvents"}]},
  {"name": "Timer", "components": [{"type": "DelayTriggerEvent", "fields": {
      "TimerText": "@Canvas/Label:Text",
      "Events": [{"target": "@Finish", "operation": "SetActive", "argument": true}]}}]},
  {"name": "Finish", "active": false, "components": [{"type": "EventTriggersDelay", "fields": {
      "EnableDelay": 0.5,
      "OnEnableEvent": [{"target": "@Done:ConditionalTriggerEvents", "operation": "OnEvent"}]}}]},
  {"name": "Done", "components": [{"type": "ConditionalTriggerEvents"}]},
  {"name": "Cat", "tag": "Player", "position": [10, 0, 0], "components": [
    {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
    {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}}]}
]})";

} // namespace

// Follows one walk through the whole chain and checks the state after each stage, so a broken link
// shows up at its own step and not only as a missing end.
TEST(TriggerSceneFile, AMissionStepWiredByNameRunsFromWalkingInToTheDelayedEnable) {
    ScriptingWorld w;
    nlohmann::json doc;
    std::string error;
    ASSERT_TRUE(engine::ParseJsonText(kScene, "scenes/Step.json", doc, error)) << error;
    engine::SceneLoader loader{engine::ContentPaths{}};
    engine::Scene& scene = w.world.CreateScene("Step");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "scenes/Step.json", scene, nullptr, errors)) << errors[0];
    w.world.Activate(scene);
    w.Step(2);

    std::vector<std::string> log;
    // The recorders are attached once the scene has been activated and stepped, so the log holds
    // only what the walk and the press cause.
    Record(w.world.Find("Bonus")->GetComponent<game::ConditionalTriggerEvents>()->OnTriggerEvent, log, "bonus");
    auto* done = w.world.Find("Done")->GetComponent<game::ConditionalTriggerEvents>();
    // Stays at -1 if Done never fires; the difference to the press time is then negative and the
    // final check fails.
    double doneAt = -1.0;
    done->OnTriggerEvent.AddListener([&] { doneAt = w.world.GetClock().Time(); });
    // Looked up by path while still inactive. The pointers are kept, because the same objects are
    // checked again after they have been shown and hidden.
    engine::GameObject* action = w.world.Find("Canvas/Action");
    engine::GameObject* label = w.world.Find("Canvas/Label");
    engine::GameObject* cat = w.world.Find("Cat");

    w.MoveTo(*cat, {0, 0, 0});
    EXPECT_EQ(log, std::vector<std::string>{"bonus"});
    ASSERT_TRUE(action->ActiveSelf());
    w.Tap(w.CentreOf("Canvas/Action"));
    // Read once the tap has finished, so it can lie slightly after the click itself; the tolerance
    // of three steps at the end leaves room for that.
    const double pressedAt = w.world.GetClock().Time();
    EXPECT_FALSE(action->ActiveSelf());
    EXPECT_TRUE(label->ActiveSelf());
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "2");

    // These steps have to cover the countdown and the enable delay together, 2.0 + 0.5 = 2.5
    // seconds. With fewer, Finish or Done would not have been reached yet.
    w.Step(150);
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_TRUE(w.world.Find("Finish")->ActiveSelf());
    EXPECT_NEAR(doneAt - pressedAt, 2.5, 3 * kStep);
}

// Checks what a component holds before any scene file or code sets a field. Changing a default
// changes the behaviour of scenes that leave that field out, so it should fail here first.
TEST(TriggerSceneFile, NewComponentsCarryTheDesignersDefaults) {
    const struct {
        const char* type;
        const char* field;
        nlohmann::json value;
    } cases[] = {
        {"TriggerEvents", "TriggerTags", nlohmann::json::array({"Player"})},
        {"MakeChildEvent", "TriggerTags", nlohmann::json::array({"Player"})},
        {"EventTriggersDelay", "EnableDelay", 0.0},
        {"TriggerEvents", "OnEnterConditionalEvents", nullptr},
        {"ButtonEventsAssign", "ConditionalEvents", nullptr},
        {"DelayTriggerEvent", "TimerText", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const engine::TypeInfo* type = engine::Registry::Find(c.type);
        ASSERT_NE(type, nullptr);
        const engine::FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr);
        // Created through its type alone, with no game object or world, so the value read below is
        // the one the component is born with.
        auto made = type->Create();
        ASSERT_TRUE(made);
        // Despite its name, write hands the field's value out as JSON. An unset reference comes
        // out as null, which is why the reference cases expect nullptr.
        EXPECT_EQ(field->write(*made), c.value);
    }
}
