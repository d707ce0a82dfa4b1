#include "engine/core/World.h"
#include "tests/support/AllocationCounter.h"
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <functional>
#include <random>

using engine::GameObject;
using engine::Node;
using engine::World;

namespace {

// The world matrix composed from the local placements up the parent chain, without any cache.
glm::mat4 Composed(const Node& node) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), node.LocalPosition()) * glm::mat4_cast(node.LocalRotation()) *
                      glm::scale(glm::mat4(1.0f), node.LocalScale());
    return node.Parent() ? Composed(*node.Parent()) * local : local;
}

// The product of the local scales up the parent chain, without any cache.
glm::vec3 ComposedScale(const Node& node) {
    return node.Parent() ? ComposedScale(*node.Parent()) * node.LocalScale() : node.LocalScale();
}

void ExpectCachedMatchesComposed(const std::vector<GameObject*>& objects, const std::string& when) {
    for (GameObject* o : objects) {
        const glm::vec3 expected(Composed(o->GetNode())[3]);
        EXPECT_LT(glm::distance(o->GetNode().Position(), expected), 1e-3f) << o->Name() << " after " << when;
        EXPECT_LT(glm::distance(o->GetNode().LossyScale(), ComposedScale(o->GetNode())), 1e-4f) << o->Name() << " after " << when;
    }
}

} // namespace

// Setters stop at nodes that are dirty already; whatever mix of moves, reads and re-parenting comes,
// every cached world placement (and world scale) must still equal the one composed from scratch.
TEST(NodeTree, CachedPlacementFollowsAnyMixOfMovesReadsAndReparenting) {
    World world;
    engine::Scene& scene = world.BaseScene();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(&scene.CreateObject("N" + std::to_string(i), i ? objects[static_cast<size_t>((i - 1) / 2)] : nullptr));
    std::mt19937 random(18);
    std::uniform_int_distribution<int> pick(0, 11), action(0, 5);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int step = 0; step < 2000; ++step) {
        Node& node = objects[static_cast<size_t>(pick(random))]->GetNode();
        const std::string when = "step " + std::to_string(step);
        switch (action(random)) {
        case 0: node.SetLocalPosition({value(random), value(random), value(random)}); break;
        case 1: node.SetLocalRotation(glm::angleAxis(value(random), glm::normalize(glm::vec3(0.3f, 1.0f, value(random))))); break;
        case 2: node.SetLocalScale(glm::vec3(1.0f + 0.2f * value(random))); break;
        case 3: node.SetPosition({value(random), value(random), value(random)}); break;
        case 4: {
            // Re-parent, keeping the world placement or the local one; cycles are refused.
            Node& parent = objects[static_cast<size_t>(pick(random))]->GetNode();
            const bool keepWorld = step % 2 == 0;
            const glm::vec3 before = node.Position();
            if (node.SetParent(&parent, keepWorld) && keepWorld) {
                EXPECT_LT(glm::distance(node.Position(), before), 1e-3f) << when;
            }
            break;
        }
        default: (void)objects[static_cast<size_t>(pick(random))]->GetNode().Position(); break;
        }
        if (step % 7 == 0) ExpectCachedMatchesComposed(objects, when);
        if (HasFailure()) return;
    }
    ExpectCachedMatchesComposed(objects, "the last step");
}

TEST(NodeTree, MovingAParentTwiceBeforeAnyReadStillMovesADeepSubtree) {
    World world;
    GameObject& top = world.BaseScene().CreateObject("Top");
    GameObject& middle = world.BaseScene().CreateObject("Middle", &top);
    GameObject& leaf = world.BaseScene().CreateObject("Leaf", &middle);
    leaf.GetNode().SetLocalPosition({0, 1, 0});
    EXPECT_EQ(leaf.GetNode().Position(), glm::vec3(0, 1, 0));
    top.GetNode().SetLocalPosition({5, 0, 0});
    top.GetNode().SetLocalPosition({7, 0, 0});  // top is dirty here: the walk stops at once
    middle.GetNode().SetLocalPosition({0, 0, 2});
    EXPECT_EQ(leaf.GetNode().Position(), glm::vec3(7, 1, 2));

    // A clean subtree moved under a parent that moved and was not read since.
    GameObject& other = world.BaseScene().CreateObject("Other");
    other.GetNode().SetLocalPosition({0, 10, 0});
    middle.GetNode().SetParent(&other.GetNode(), false);
    other.GetNode().SetLocalPosition({0, 20, 0});
    EXPECT_EQ(leaf.GetNode().Position(), glm::vec3(0, 21, 2));
}

// A parent remembers which of its children were made clean, and marking it dirty walks those alone. A
// child that leaves, however it leaves, must drop off that list: the parent's next move must neither
// reach it (a destroyed child would be read after it was freed) nor miss the children that stay.
TEST(NodeTree, AChildLeavingAParentIsNoLongerReachedByTheParentsMoves) {
    struct Case {
        const char* name;
        std::function<void(World&, GameObject& leaving, GameObject& elsewhere)> leave;
        bool destroyed;
    };
    const Case cases[] = {
        {"destroyed", [](World& w, GameObject& leaving, GameObject&) { w.Destroy(&leaving); }, true},
        {"moved under another parent, keeping its world placement",
         [](World&, GameObject& leaving, GameObject& elsewhere) { leaving.GetNode().SetParent(&elsewhere.GetNode(), true); }, false},
        {"moved under another parent, keeping its local placement",
         [](World&, GameObject& leaving, GameObject& elsewhere) { leaving.GetNode().SetParent(&elsewhere.GetNode(), false); }, false},
        {"made a root", [](World&, GameObject& leaving, GameObject&) { leaving.GetNode().SetParent(nullptr, true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        engine::Scene& scene = world.BaseScene();
        GameObject& parent = scene.CreateObject("Parent");
        GameObject& stays = scene.CreateObject("Stays", &parent);
        GameObject& leaving = scene.CreateObject("Leaving", &parent);
        GameObject& grandchild = scene.CreateObject("Grandchild", &leaving);
        GameObject& elsewhere = scene.CreateObject("Elsewhere");
        elsewhere.GetNode().SetLocalPosition({0, 0, 9});
        stays.GetNode().SetLocalPosition({1, 0, 0});
        leaving.GetNode().SetLocalPosition({0, 2, 0});
        grandchild.GetNode().SetLocalPosition({0, 0, 3});
        // Everything read, so everything is clean and listed with its parent.
        (void)stays.GetNode().Position();
        (void)grandchild.GetNode().Position();
        c.leave(world, leaving, elsewhere);
        world.Frame(1.0 / 60.0);
        std::vector<GameObject*> left{&parent, &stays, &elsewhere};
        if (!c.destroyed) {
            left.push_back(&leaving);
            left.push_back(&grandchild);
            (void)grandchild.GetNode().Position();
        }
        for (int move = 0; move < 3; ++move) {
            parent.GetNode().SetLocalPosition({10.0f * static_cast<float>(move + 1), 0, 0});
            ExpectCachedMatchesComposed(left, "move " + std::to_string(move));
        }
        if (!c.destroyed) {
            elsewhere.GetNode().SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
            ExpectCachedMatchesComposed(left, "turning the other parent");
        }
    }
}

// A child moved and read every frame under a parent that never moves is cleaned again and again: it is
// listed with its parent once, not once per frame (which would allocate and grow without end).
TEST(NodeTree, AChildCleanedEveryFrameUnderAStillParentAllocatesNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocations are not counted in this build";
    World world;
    GameObject& parent = world.BaseScene().CreateObject("Parent");
    GameObject& child = world.BaseScene().CreateObject("Child", &parent);
    GameObject& grandchild = world.BaseScene().CreateObject("Grandchild", &child);
    auto frame = [&](int i) {
        child.GetNode().SetLocalPosition({0, 0.01f * static_cast<float>(i), 0});
        (void)grandchild.GetNode().Position();
    };
    frame(0);
    const testing_support::CountAllocations counting;
    for (int i = 1; i <= 1000; ++i) frame(i);
    EXPECT_EQ(counting.NewCount(), 0);
    EXPECT_LT(glm::distance(grandchild.GetNode().Position(), glm::vec3(0, 10.0f, 0)), 1e-4f);
}

// Objects find their place in the scene's lists without a search; taking any of them out, in any
// order, must leave exactly the others, with the roots in their order.
TEST(SceneLists, DestroyingInAnyOrderKeepsTheOthersAndTheRootOrder) {
    struct Case {
        const char* name;
        std::vector<int> destroyed;  // indices of roots, destroyed one after the other
    };
    const Case cases[] = {
        {"last first", {4, 3}}, {"first first", {0, 1}}, {"middle", {2}}, {"all, mixed", {1, 4, 0, 3, 2}}};
    for (const Case& c : cases) {
        World world;
        engine::Scene& scene = world.CreateScene("S");
        std::vector<GameObject*> roots;
        for (int i = 0; i < 5; ++i) {
            roots.push_back(&scene.CreateObject("R" + std::to_string(i)));
            scene.CreateObject("Child", roots.back());
        }
        world.Activate(scene);
        std::vector<GameObject*> kept = roots;
        for (int index : c.destroyed) {
            world.Destroy(roots[static_cast<size_t>(index)]);
            std::erase(kept, roots[static_cast<size_t>(index)]);
        }
        world.Frame(1.0 / 60.0);
        EXPECT_EQ(scene.Roots(), kept) << c.name;
        EXPECT_EQ(scene.Objects().size(), kept.size() * 2) << c.name;
        for (GameObject* root : kept) EXPECT_EQ(scene.Find(root->Name() + "/Child")->Parent(), root) << c.name;
        // Re-rooting a child and parenting a root again go through the same bookkeeping.
        if (!kept.empty()) {
            GameObject* child = scene.Find(kept.front()->Name() + "/Child");
            child->GetNode().SetParent(nullptr);
            EXPECT_EQ(scene.Roots().back(), child) << c.name;
            child->GetNode().SetParent(&kept.front()->GetNode());
            EXPECT_EQ(scene.Roots(), kept) << c.name;
        }
    }
}

// A refused file's objects go in one sweep; those left behind must still be found in their new places.
TEST(SceneLists, ObjectsLeftByAFailedLoadCanStillBeTakenOut) {
    World world;
    engine::Scene& scene = world.CreateScene("S");
    std::vector<GameObject*> roots;
    for (int i = 0; i < 5; ++i) roots.push_back(&scene.CreateObject("R" + std::to_string(i)));
    scene.DeleteUnbuilt({roots[0], roots[2]});
    world.Activate(scene);
    world.Destroy(roots[4]);
    world.Destroy(roots[1]);
    world.Frame(1.0 / 60.0);
    ASSERT_EQ(scene.Roots(), std::vector<GameObject*>{roots[3]});
    ASSERT_EQ(scene.Objects().size(), 1u);
    EXPECT_EQ(scene.Objects().front().get(), roots[3]);
}
