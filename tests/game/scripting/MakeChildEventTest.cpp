// Riding a moving volume: the entering collider's node is carried as a child and set down at the top
// level where it stood when it leaves.
#include "game/scripting/MakeChildEvent.h"
#include "tests/game/scripting/ScriptingTestWorld.h"
#include "engine/core/Mathf.h"
#include <glm/gtc/quaternion.hpp>

using namespace scripting_test;
using game::MakeChildEvent;

namespace {

// Compares each axis with a small tolerance, since a position that passes through a turned and
// scaled parent comes back with rounding errors.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

/// A kinematic raft with a trigger volume, turned and scaled so that keeping the world placement
/// matters.
struct Raft {
    // The order of these members matters: the raft is created in the world and the component on
    // the raft, each by its initializer.
    ScriptingWorld w;
    engine::GameObject& raft = w.Volume("Raft", {0, 0, 0});
    MakeChildEvent& ride = raft.AddComponent<MakeChildEvent>();
    std::vector<std::string> log;

    Raft() {
        // With this turn and scale, a rider at world (0.5, 0, 0.5) needs the local position
        // (-0.25, 0, 0.25) and half its size. Keeping its old local values instead would throw it
        // to (1, 0, -1) at double size.
        raft.GetNode().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        raft.GetNode().SetLocalScale(glm::vec3(2.0f));
        ScriptingWorld::MakeMover(raft);
    }
    // Moves the raft by a world offset in equal parts with a frame after each, so physics follows
    // the ride step by step; `steps` must be above zero.
    void Glide(const glm::vec3& offset, int steps) {
        for (int i = 0; i < steps; ++i) {
            raft.GetNode().Translate(offset / float(steps));
            w.Step();
        }
    }
};

} // namespace

TEST(MakeChildEvent, ARiderMovesWithTheRaftAndStaysWhereItStoodWhenItLeaves) {
    Raft r;
    engine::GameObject& cat = r.w.Mover("Cat", "Player", {10, 0, 0});
    const glm::quat catTurn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    cat.GetNode().SetRotation(catTurn);
    r.ride.OnTriggerEnterEvent.AddListener([&] {
        // Checking the parent inside the listener fixes the order: the rider is attached before
        // the enter event and, below, released before the exit event.
        r.log.push_back(cat.GetNode().Parent() == &r.raft.GetNode() ? "enter, attached" : "enter, loose");
    });
    r.ride.OnTriggerExitEvent.AddListener([&] {
        r.log.push_back(cat.GetNode().Parent() == nullptr ? "exit, top level" : "exit, still attached");
    });

    r.w.MoveTo(cat, {0.5f, 0, 0.5f});
    EXPECT_EQ(r.log, std::vector<std::string>{"enter, attached"});
    ExpectNear(cat.GetNode().Position(), {0.5f, 0, 0.5f});
    ExpectNear(cat.GetNode().LossyScale(), glm::vec3(1.0f));
    // A quaternion and its negative describe the same rotation, so either sign is accepted after
    // the change of parent.
    EXPECT_TRUE(engine::Mathf::QuatEquals(cat.GetNode().Rotation(), catTurn) ||
                engine::Mathf::QuatEquals(cat.GetNode().Rotation(), -catTurn));

    r.Glide({3, 0, 0}, 10);
    ExpectNear(cat.GetNode().Position(), {3.5f, 0, 0.5f});
    EXPECT_EQ(r.log.size(), 1u) << "riding along is no exit";

    // Places the cat in world space while it is still the raft's child; the following two frames
    // let physics report the exit and the component release it.
    cat.GetNode().SetPosition({20, 0, 0});
    r.w.Step(2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"enter, attached", "exit, top level"}));
    ExpectNear(cat.GetNode().Position(), {20, 0, 0});
    ExpectNear(cat.GetNode().LossyScale(), glm::vec3(1.0f));
    // A cat still attached would be carried along to x = 17.
    r.Glide({-3, 0, 0}, 5);
    ExpectNear(cat.GetNode().Position(), {20, 0, 0});
}

TEST(MakeChildEvent, OnlyListedTagsRideAndTheColliderNodeIsTheOneCarried) {
    Raft r;
    r.ride.TriggerTags = {"Player", "Toy"};
    engine::GameObject& crate = r.w.Mover("Crate", "Untagged", {10, 0, 0});
    // The collider sits on a child node of the character: that node rides, the character's root stays.
    engine::GameObject& cat = r.w.Object("Cat", {-10, 0, 0});
    engine::GameObject& paws = r.w.Object("Paws", {-10, 0, 0}, &cat);
    paws.SetTag("Toy");
    ScriptingWorld::MakeMover(paws);
    int enters = 0;
    r.ride.OnTriggerEnterEvent.AddListener([&] { ++enters; });

    r.w.MoveTo(crate, {0.5f, 0, 0});
    // Only the child is moved, so its root stays at x = -10 and has no collider that could enter.
    paws.GetNode().SetPosition({-0.5f, 0, 0});
    r.w.Step(2);
    // The crate is inside as well, so a count of one shows that its tag was refused.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(crate.GetNode().Parent(), nullptr);
    EXPECT_EQ(paws.GetNode().Parent(), &r.raft.GetNode());
    EXPECT_EQ(cat.GetNode().Parent(), nullptr);
    ExpectNear(paws.GetNode().Position(), {-0.5f, 0, 0});
}
