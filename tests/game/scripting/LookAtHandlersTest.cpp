// The two look-at weight handlers through the game manager's tick and the IK phase: the cat's, by where
// the camera stands, and a person's, by where the player's character is; the weight follows the
// decision at 2 per second and the solver really turns the head.
#include "engine/render/Camera.h"
#include "game/scripting/LookAtIKHandler.h"
#include "game/scripting/NPC_LookAtHandler.h"
#include "tests/game/scripting/PeopleTestWorld.h"

using namespace people_test;

namespace {

glm::vec3 Around(float degrees, float distance, float height) {
    const float r = glm::radians(degrees);
    return {std::sin(r) * distance, height, std::cos(r) * distance};
}

float HeadOff(const Person& p, const glm::vec3& point) {
    return engine::Mathf::Angle(p.head->Rotation() * glm::vec3(0, 0, 1), point - p.head->Position());
}

} // namespace

TEST(LookAtIKHandler, TheCatLooksWhileTheCameraIsBesideOrBehindAndFadesAtTwoPerSecond) {
    struct Case {
        float cameraDegrees;  // off the character's forward direction
        bool looks;
    };
    // The default cone is 150 degrees wide: 75 degrees or more off the forward direction counts.
    const Case cases[] = {{180, true}, {80, true}, {75, true}, {70, false}, {60, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("camera " + std::to_string(static_cast<int>(c.cameraDegrees)) + " degrees off");
        PeopleWorld w;
        Person cat(w, "Cat");
        engine::GameObject& point = w.Object("LookPoint", {1.5f, 1.6f, 3});
        cat.look->target = &point.GetNode();
        engine::GameObject& camObject = w.Object("Camera", Around(c.cameraDegrees, 2.5f, 1.2f));
        auto& handler = cat.root->AddComponent<game::LookAtIKHandler>();
        handler.camera = &camObject.AddComponent<engine::Camera>();
        w.Step();
        w.Run(0.24f);
        EXPECT_NEAR(cat.look->Weight(), c.looks ? 0.5f : 0.0f, 0.03f) << "half a fade after a quarter second";
        w.Run(0.3f);
        EXPECT_FLOAT_EQ(cat.look->Weight(), c.looks ? 1.0f : 0.0f);
        EXPECT_EQ(handler.look, c.looks);
        if (c.looks) { EXPECT_LT(HeadOff(cat, point.GetNode().Position()), 1.0f) << "the head turned to the solver's target"; }
    }
}

TEST(LookAtIKHandler, MovingTheCameraInFrontFadesTheLookOutAndADisabledHandlerKeepsItsWeight) {
    PeopleWorld w;
    Person cat(w, "Cat");
    cat.look->target = &w.Object("LookPoint", {0, 1.0f, 3}).GetNode();
    engine::GameObject& camObject = w.Object("Camera", Around(180, 2.5f, 1.2f));
    auto& handler = cat.root->AddComponent<game::LookAtIKHandler>();
    handler.camera = &camObject.AddComponent<engine::Camera>();
    w.Run(0.6f);
    ASSERT_FLOAT_EQ(cat.look->Weight(), 1.0f);
    camObject.GetNode().SetPosition(Around(60, 2.5f, 1.2f));
    w.Run(0.26f);
    EXPECT_NEAR(cat.look->Weight(), 0.5f, 0.03f);
    handler.SetEnabled(false);
    const float kept = cat.look->Weight();
    w.Run(0.5f);
    EXPECT_FLOAT_EQ(cat.look->Weight(), kept) << "not ticked while disabled";
}

TEST(NPC_LookAtHandler, APersonLooksAtTheCatOnlyWhenItIsNearAndInFront) {
    struct Case {
        float distance, degrees;
        bool looks;
    };
    // Defaults: within 3 m and less than 45 degrees off straight ahead.
    const Case cases[] = {{2.9f, 30, true}, {2.9f, -30, true}, {3.1f, 30, false}, {2.9f, 50, false}, {1.0f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(static_cast<int>(c.degrees)) + " degrees");
        PeopleWorld w;
        engine::GameObject& catObject = w.Object("Cat", Around(c.degrees, c.distance, 0));
        w.manager->CurrentPlayer = &catObject.AddComponent<engine::Animator>();
        Person dad(w, "Dad");
        auto& handler = dad.root->AddComponent<game::NPC_LookAtHandler>();
        w.Step();
        EXPECT_EQ(dad.look->Target(), &catObject.GetNode()) << "the solver's target is the current player";
        const float offBefore = HeadOff(dad, catObject.GetNode().Position());
        w.Run(0.24f);
        EXPECT_NEAR(dad.look->Weight(), c.looks ? 0.5f : 0.0f, 0.03f);
        w.Run(0.3f);
        EXPECT_FLOAT_EQ(dad.look->Weight(), c.looks ? 1.0f : 0.0f);
        EXPECT_EQ(handler.look, c.looks);
        // Looking, the head faces the cat on the floor (the chain's limits allow it at these angles).
        if (c.looks) EXPECT_LT(HeadOff(dad, catObject.GetNode().Position()), 1.0f);
        else EXPECT_NEAR(HeadOff(dad, catObject.GetNode().Position()), offBefore, 0.01f);
    }
}

TEST(NPC_LookAtHandler, TheTargetIsFixedAtStartAndWithoutAPlayerNothingTurns) {
    {
        PeopleWorld w;
        engine::GameObject& cat = w.Object("Cat", {0, 0, 2});
        engine::GameObject& kitten = w.Object("Kitten", {0.5f, 0, 2});
        w.manager->CurrentPlayer = &cat.AddComponent<engine::Animator>();
        Person mum(w, "Mum");
        mum.root->AddComponent<game::NPC_LookAtHandler>();
        w.Step();
        w.manager->CurrentPlayer = &kitten.AddComponent<engine::Animator>();
        w.Run(0.6f);
        EXPECT_EQ(mum.look->Target(), &cat.GetNode()) << "a later change of player is not followed";
    }
    // One world at a time: the game manager is found through its class-wide instance.
    PeopleWorld lonely;
    Person baby(lonely, "Baby");
    baby.root->AddComponent<game::NPC_LookAtHandler>();
    lonely.Run(0.6f);
    EXPECT_EQ(baby.look->Target(), nullptr);
    EXPECT_FLOAT_EQ(baby.look->Weight(), 0.0f);
}

TEST(NPC_LookAtHandler, ASoundTurnsTheHeadForAWhileThenTheHeadFadesBackToThePlayer) {
    PeopleWorld w;
    engine::GameObject& cat = w.Object("Cat", Around(20, 2.0f, 0));
    w.manager->CurrentPlayer = &cat.AddComponent<engine::Animator>();
    engine::GameObject& bell = w.Object("Bell", Around(110, 1.5f, 0.5f)); // beside her, out of view
    Person mum(w, "Mum");
    auto& handler = mum.root->AddComponent<game::NPC_LookAtHandler>();
    w.Run(0.6f);
    ASSERT_FLOAT_EQ(mum.look->Weight(), 1.0f) << "she watches the cat in front of her";
    const float offBefore = HeadOff(mum, bell.GetNode().Position());

    handler.Hear(bell.GetNode(), 2.0f);
    EXPECT_TRUE(handler.Hearing());
    // The head leaves the cat first, and turns to the sound from its own pose: it never jumps.
    w.Run(0.24f);
    EXPECT_NEAR(mum.look->Weight(), 0.5f, 0.03f);
    EXPECT_EQ(mum.look->Target(), &cat.GetNode());
    w.Run(0.3f);
    EXPECT_EQ(mum.look->Target(), &bell.GetNode());
    w.Run(0.6f);
    EXPECT_FLOAT_EQ(mum.look->Weight(), 1.0f);
    EXPECT_LT(HeadOff(mum, bell.GetNode().Position()), offBefore * 0.5f) << "turned round towards the sound, as far as her neck lets her";
    // After the two seconds: back to the cat by the same fade out and in.
    w.Run(1.0f);
    EXPECT_FALSE(handler.Hearing());
    w.Run(0.6f);
    EXPECT_EQ(mum.look->Target(), &cat.GetNode());
    w.Run(0.6f);
    EXPECT_FLOAT_EQ(mum.look->Weight(), 1.0f);
    EXPECT_LT(HeadOff(mum, cat.GetNode().Position()), 1.0f);
}
