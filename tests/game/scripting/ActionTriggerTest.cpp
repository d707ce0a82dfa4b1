// A person's actions through the real animation, IK and tick layers: the default action at start,
// cross-fades, the placement hold, hand targets and finger poses, ending an action by starting
// another or by stopping it, the state bool setter, and actions with optional parts left out.
#include "engine/core/Log.h"
#include "game/scripting/m_AnimatorSetBool.h"
#include "tests/game/scripting/PeopleTestWorld.h"

using namespace people_test;
using engine::Mathf::QuatEquals;

namespace {

bool FadingTo(engine::Animator& a, const char* state) { return a.IsInTransition(0) && a.GetNextAnimatorStateInfo(0).IsName(state); }
bool Playing(engine::Animator& a, const char* state) { return !a.IsInTransition(0) && a.GetCurrentAnimatorStateInfo(0).IsName(state); }

} // namespace

TEST(ActionTrigger, TheDefaultActionCrossFadesFromTheStartAndFiresItsStartOnce) {
    PeopleWorld w;
    Person mum(w, "Mum");
    game::ActionTrigger& read = mum.Action(w, "Read");
    mum.behaviour->DefaultAction = &read;
    int starts = 0;
    read.OnActionStart.AddListener([&] { ++starts; });
    w.Step();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(mum.behaviour->ActionPerforming, "Read");
    EXPECT_EQ(mum.behaviour->CurrentTrigger.Get(), &read);
    EXPECT_TRUE(FadingTo(*mum.animator, "Read")) << "a cross-fade, not a cut";
    // 0.1 of the state being left: "None" has no motion and lasts a second.
    w.Run(0.06f);
    EXPECT_TRUE(FadingTo(*mum.animator, "Read"));
    w.Run(0.06f);
    EXPECT_TRUE(Playing(*mum.animator, "Read"));
    EXPECT_EQ(starts, 1);
}

TEST(ActionTrigger, StartingAnotherActionEndsTheCurrentOneFirstAndMovesTheHands) {
    PeopleWorld w;
    Person dad(w, "Dad");
    engine::Node& book = w.Object("Book", {0.15f, 1.25f, 0.35f}).GetNode();
    engine::Node& cup = w.Object("Cup", {0.35f, 1.1f, 0.3f}).GetNode();
    game::ActionTrigger& read = dad.Action(w, "Read", &book);
    game::ActionTrigger& cook = dad.Action(w, "Cook", &cup);
    game::ActionTrigger& sit = dad.Action(w, "Sit");
    std::vector<std::string> log;
    auto note = [&](engine::EventList& list, const std::string& what) { list.AddListener([&log, what] { log.push_back(what); }); };
    note(read.OnActionStart, "read start");
    note(read.OnActionEnd, "read end");
    note(sit.OnActionEnd, "sit end");
    // When cook's start fires, its hand is already on the cup.
    cook.OnActionStart.AddListener([&] {
        log.push_back(dad.body->RightHandEffector().target.Get() == &cup && dad.body->RightHandEffector().positionWeight == 1.0f
                          ? "cook start, hand on the cup" : "cook start, hand elsewhere");
    });
    w.Step();

    read.SetAction();
    w.Step();
    EXPECT_LT(glm::length(dad.hand->Position() - book.Position()), 2e-3f) << "the hand holds the book";
    EXPECT_TRUE(dad.poser->Enabled());
    EXPECT_EQ(dad.poser->PoseRoot(), dad.grip);
    EXPECT_TRUE(QuatEquals(dad.fingers->LocalRotation(), engine::Mathf::Euler(-70, 0, 0))) << "the fingers close";

    cook.SetAction();
    EXPECT_EQ(log, (std::vector<std::string>{"read start", "read end", "cook start, hand on the cup"}));
    w.Step();
    EXPECT_LT(glm::length(dad.hand->Position() - cup.Position()), 2e-3f);

    // An action without hands lets them go: weight 0, fingers released, the arm hangs again.
    sit.SetAction();
    w.Step();
    EXPECT_EQ(dad.body->RightHandEffector().positionWeight, 0.0f);
    EXPECT_EQ(dad.body->RightHandEffector().target.Get(), &cup) << "switching off keeps the target";
    EXPECT_FALSE(dad.poser->Enabled());
    EXPECT_NEAR(dad.hand->Position().y, 0.9f, 1e-4f);
    EXPECT_TRUE(QuatEquals(dad.fingers->LocalRotation(), glm::quat(1, 0, 0, 0)));

    // The current action again: its end fires, then its start.
    log.clear();
    note(sit.OnActionStart, "sit start");
    sit.SetAction();
    EXPECT_EQ(log, (std::vector<std::string>{"sit end", "sit start"}));
}

TEST(ActionTrigger, StoppingFiresTheEndAndOnlyWithoutOnlyEventsFadesToNoneKeepingTheActionCurrent) {
    for (bool onlyEvents : {true, false}) {
        SCOPED_TRACE(onlyEvents ? "OnlyEvents" : "with the animation");
        PeopleWorld w;
        Person child(w, "Child");
        engine::Node& toy = w.Object("Toy", {0.2f, 1.2f, 0.3f}).GetNode();
        game::ActionTrigger& play = child.Action(w, "Read", &toy);
        int ends = 0;
        play.OnActionEnd.AddListener([&] { ++ends; });
        w.Step(); // the person finds its animator when it starts
        play.SetAction();
        w.Run(0.5f);
        ASSERT_TRUE(Playing(*child.animator, "Read"));

        play.StopAction(onlyEvents);
        w.Step();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(child.body->RightHandEffector().positionWeight, 0.0f) << "the hands are released";
        if (onlyEvents) EXPECT_TRUE(Playing(*child.animator, "Read")) << "the animation is left alone";
        else EXPECT_TRUE(FadingTo(*child.animator, "None"));
        EXPECT_EQ(child.behaviour->CurrentTrigger.Get(), &play);
        EXPECT_EQ(child.behaviour->ActionPerforming, "Read");

        // Still current: the next action ends it a second time.
        child.Action(w, "Cook").SetAction();
        EXPECT_EQ(ends, 2);
    }
}

TEST(ActionTrigger, ThePlacementHoldPinsThePersonToThePointForHalfASecondAndTicksOnlyMeanwhile) {
    PeopleWorld w;
    Person mum(w, "Mum", {5, 0, 5});
    engine::GameObject& spot = w.Object("CookSpot", {2, 0, 3});
    spot.GetNode().SetRotation(engine::Mathf::Euler(0, 90, 0));
    game::ActionTrigger& cook = mum.Action(w, "Cook");
    cook.TeleportPosition = &spot.GetNode();
    w.Step();
    const size_t idle = w.manager->m_TickUpdate.Count();

    cook.SetAction();
    cook.SetAction(); // a second start restarts the hold; the trigger is listed once
    EXPECT_EQ(w.manager->m_TickUpdate.Count(), idle + 1);
    engine::Node& node = mum.root->GetNode();
    for (int frame = 0; frame < 24; ++frame) { // 0.48 s
        node.SetPosition({5, 0, 5}); // something pushes her off the point
        w.Step();
        ASSERT_TRUE(engine::Mathf::VecEquals(node.Position(), spot.GetNode().Position())) << "frame " << frame;
        ASSERT_TRUE(QuatEquals(node.Rotation(), spot.GetNode().Rotation()));
    }
    cook.StopAction(true); // does not cut the hold short
    w.Step(2);
    EXPECT_TRUE(cook.PositionSet);
    EXPECT_EQ(w.manager->m_TickUpdate.Count(), idle) << "the hold is over: no more ticks";
    node.SetPosition({1, 0, 1});
    w.Step(3);
    EXPECT_TRUE(engine::Mathf::VecEquals(node.Position(), {1, 0, 1})) << "after the hold she moves freely";
}

TEST(ActionTrigger, AStateCarryingTheBoolSetterHoldsItWhileItPlaysAndClearsItWhenLeft) {
    PeopleWorld w;
    Person baby(w, "Baby");
    game::ActionTrigger& sit = baby.Action(w, "Sit");
    game::ActionTrigger& read = baby.Action(w, "Read");
    const int id = engine::Animator::StringToHash("StickToGround");
    w.Step();
    sit.SetAction();
    w.Step();
    EXPECT_TRUE(baby.animator->GetBool(id)) << "set on entering";
    baby.animator->SetBool(id, false); // every update of the state sets it again
    w.Step();
    EXPECT_TRUE(baby.animator->GetBool(id));
    read.SetAction();
    w.Run(0.3f);
    EXPECT_FALSE(baby.animator->GetBool(id)) << "cleared when the state is left";
}

TEST(ActionTrigger, MissingPartsAreSkippedWithAMessageWhereTheSceneMustProvideThem) {
    PeopleWorld w;
    engine::Log::ClearHistory();
    // No behaviour: nothing starts, the designer is told which trigger.
    engine::GameObject& loose = w.Object("Loose");
    auto& orphan = loose.AddComponent<game::ActionTrigger>();
    int starts = 0;
    orphan.OnActionStart.AddListener([&] { ++starts; });
    orphan.SetAction();
    orphan.StopAction(false);
    EXPECT_EQ(starts, 0);
    EXPECT_GE(engine::Log::Count(engine::LogLevel::Error), 1);

    // A person without an animator, an action with a hand target but no body, one with nothing optional.
    engine::GameObject& ghost = w.Object("Ghost");
    auto& behaviour = ghost.AddComponent<game::HumanoidBehavior>();
    auto& plain = ghost.AddComponent<game::ActionTrigger>();
    plain.ActionToPerform = "Wave";
    plain.Behavior = &behaviour;
    behaviour.DefaultAction = &plain;
    engine::GameObject& handy = w.Object("Handy");
    auto& ik = handy.AddComponent<game::StateIK>();
    ik.RightHand = &w.Object("Cup").GetNode();
    auto& withHands = handy.AddComponent<game::ActionTrigger>();
    withHands.Behavior = &behaviour;
    withHands.Ik = &ik;
    w.Step();
    EXPECT_EQ(behaviour.ActionPerforming, "Wave");
    withHands.SetAction();
    withHands.StopAction(false);
    w.Step();
    EXPECT_EQ(behaviour.CurrentTrigger.Get(), &withHands);
    EXPECT_GE(engine::Log::Count(engine::LogLevel::Warning), 1) << "the missing animator is reported";
}
