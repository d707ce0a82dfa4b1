/*
 * Runs small worlds frame by frame and checks when components get their calls: creation, enable,
 * start, update, disable and destroy. Probe components count the calls and can also write them to
 * a shared journal, which shows the order across objects. Most tests build objects, change a flag,
 * a parent or the time scale, call Frame, and compare the counts. Creation and enable come inside
 * the call that makes an object live, while start and update wait for a frame. The last tests
 * cover placement under a parent and the cost of unloading.
 */
#include "engine/core/World.h"
#include "tests/support/Probe.h"
#include <chrono>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::World;
using testing_support::Probe;

namespace {

// Shorter than the 0.02 s physics step, so some frames of this length run no physics step.
constexpr double kFrame = 1.0 / 60.0;

// Picks one component's entries and keeps their order. Searching with rfind from position 0 can
// match at the start of the entry and nowhere else.
std::vector<std::string> Filter(const std::vector<std::string>& journal, std::string_view prefix) {
    std::vector<std::string> out;
    for (auto& e : journal)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

} // namespace

TEST(Lifecycle, SceneLoadRunsCreationAndEnableOfAllBeforeAnyStart) {
    std::vector<std::string> journal; // outlives the world, whose teardown still writes to it
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B", &a);
    a.AddComponent<Probe>(&journal, "a");
    b.AddComponent<Probe>(&journal, "b");
    EXPECT_TRUE(journal.empty()) << "nothing runs while the scene is being built";
    world.Activate(scene);
    // Each object is created and enabled before the next one is touched, and the parent comes
    // before its child.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    journal.clear();
    world.Frame(kFrame);
    EXPECT_EQ(Filter(journal, "a.")[0], "a.start");
    EXPECT_EQ(Filter(journal, "b.")[0], "b.start");
    // Every start comes before the first update of anyone.
    auto firstUpdate = std::find_if(journal.begin(), journal.end(), [](auto& e) { return e.ends_with("update"); });
    // Searching backwards finds the last start, and base() points one past it. With the start at
    // index 1 and the first update at index 2 this compares 2 with 3, so the +1 on the right evens
    // out the shift.
    auto lastStart = std::find_if(journal.rbegin(), journal.rend(), [](auto& e) { return e.ends_with("start"); });
    EXPECT_LT(lastStart.base() - journal.begin(), firstUpdate - journal.begin() + 1);
}

TEST(Lifecycle, DisabledComponentGetsCreationOnlyAndStartsWhenFirstEnabled) {
    World world;
    GameObject& o = world.BaseScene().CreateObject("O");
    Probe& p = o.AddComponent<Probe>();
    // Added to a live, active object: creation and enable at once.
    EXPECT_EQ(p.awakes, 1);
    EXPECT_EQ(p.enables, 1);
    // Switched off before any frame has run, so start is still owed and must wait for the first
    // frame that finds the component enabled.
    p.SetEnabled(false);
    world.Frame(kFrame);
    EXPECT_EQ(p.starts, 0);
    EXPECT_EQ(p.updates, 0);
    p.SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.updates, 1);
    p.SetEnabled(false);
    p.SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(p.starts, 1) << "re-enabling never repeats start";
    EXPECT_EQ(p.awakes, 1);
    EXPECT_EQ(p.updates, 2);
}

TEST(Lifecycle, InactiveAtLoadIsCreatedOnFirstActivation) {
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child", &parent);
    // The parent is off before the child gets its component and before the scene goes live, so
    // activating the scene must skip the child's creation call.
    parent.SetActive(false);
    Probe& p = child.AddComponent<Probe>();
    world.Activate(scene);
    world.Frame(kFrame);
    EXPECT_EQ(p.awakes, 0);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // ActiveSelf is the object's own flag, while ActiveInHierarchy also needs every ancestor to be
    // active.
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    EXPECT_EQ(p.awakes, 1) << "creation happens inside the activation call";
    EXPECT_EQ(p.enables, 1);
    EXPECT_EQ(p.starts, 0) << "start waits for the frame";
    world.Frame(kFrame);
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.updates, 1);
}

TEST(Lifecycle, DeactivatingParentDisablesDescendantsAndTheyComeBackAsTheyWere) {
    World world;
    GameObject& root = world.BaseScene().CreateObject("Root");
    GameObject& on = world.BaseScene().CreateObject("On", &root);
    GameObject& off = world.BaseScene().CreateObject("Off", &root);
    Probe& pOn = on.AddComponent<Probe>();
    Probe& pOff = off.AddComponent<Probe>();
    // Turned off by its own flag first, so the later switch of the root has nothing left to
    // disable here.
    off.SetActive(false);
    EXPECT_EQ(pOff.disables, 1);
    root.SetActive(false);
    EXPECT_EQ(pOn.disables, 1);
    EXPECT_EQ(pOff.disables, 1) << "an already inactive child gets no second disable";
    world.Frame(kFrame);
    EXPECT_EQ(pOn.updates, 0);
    root.SetActive(true);
    EXPECT_TRUE(on.ActiveInHierarchy());
    EXPECT_FALSE(off.ActiveInHierarchy()) << "children keep their own flag";
    // One enable came from adding the component to a live object, the second from the root coming
    // back.
    EXPECT_EQ(pOn.enables, 2);
    EXPECT_EQ(pOff.enables, 1);
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheUpdateAndSendsDisableThenDestroy) {
    std::vector<std::string> journal; // outlives the world, whose teardown still writes to it
    World world;
    GameObject& victim = world.BaseScene().CreateObject("Victim");
    GameObject& child = world.BaseScene().CreateObject("Child", &victim);
    victim.AddComponent<Probe>(&journal, "v");
    child.AddComponent<Probe>(&journal, "c");
    // Plain references would dangle once the objects are gone; a Ref turns empty instead, which is
    // what the checks below read.
    engine::Ref<GameObject> ref(&victim);
    engine::Ref<GameObject> childRef(&child);
    GameObject& killer = world.BaseScene().CreateObject("Killer");
    Probe& k = killer.AddComponent<Probe>();
    bool stillThere = false;
    k.onUpdate = [&](Probe&) {
        // Relies on the probe having counted the running update already, so the count is 1 inside
        // the first callback.
        if (k.updates == 1) {
            world.Destroy(ref.Get());
            stillThere = ref.Get() != nullptr;
        }
    };
    world.Frame(kFrame); // starts, then the update that destroys
    EXPECT_TRUE(stillThere) << "the object exists for the rest of the phase";
    EXPECT_FALSE(ref) << "gone once the frame carried it out";
    EXPECT_FALSE(childRef) << "descendants go with it";
    auto v = Filter(journal, "v.");
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2], "v.disable");
    EXPECT_EQ(v.back(), "v.destroy");
    EXPECT_EQ(Filter(journal, "c.").back(), "c.destroy");
}

TEST(Lifecycle, DestroyWithDelayWaitsInGameTime) {
    World world;
    GameObject& o = world.BaseScene().CreateObject("O");
    engine::Ref<GameObject> ref(&o);
    // Half a second is 30 frames of 1/60 s. After 29 frames about 0.483 s have passed and the
    // object must still exist. The 30th lands on the limit give or take rounding, so two more
    // frames run before it must be gone.
    world.Destroy(&o, 0.5f);
    for (int i = 0; i < 29; ++i) world.Frame(kFrame);
    EXPECT_TRUE(ref);
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, ComponentsAddedDuringUpdateWaitForTheNextFrame) {
    World world;
    GameObject& o = world.BaseScene().CreateObject("O");
    Probe& spawner = o.AddComponent<Probe>();
    Probe* spawned = nullptr;
    spawner.onUpdate = [&](Probe&) {
        // The guard makes one object in the first update and none in later ones. Creation runs at
        // once inside AddComponent, but start and update wait for the next frame.
        if (!spawned) spawned = &world.BaseScene().CreateObject("New").AddComponent<Probe>();
    };
    world.Frame(kFrame);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->awakes, 1);
    EXPECT_EQ(spawned->updates, 0);
    world.Frame(kFrame);
    EXPECT_EQ(spawned->starts, 1);
    EXPECT_EQ(spawned->updates, 1);
}

TEST(Lifecycle, PhysicsStepsFollowGameTime) {
    World world;
    Probe& p = world.BaseScene().CreateObject("O").AddComponent<Probe>();
    world.Frame(0.1); // five steps of 0.02
    EXPECT_EQ(p.fixedUpdates, 5);
    // Half a step is not enough for a physics step, but it is carried over, so the second 0.01
    // completes the sixth.
    world.Frame(0.01);
    EXPECT_EQ(p.fixedUpdates, 5);
    world.Frame(0.01);
    EXPECT_EQ(p.fixedUpdates, 6);
    world.GetClock().SetTimeScale(0.0f);
    world.Frame(0.5);
    EXPECT_EQ(p.fixedUpdates, 6) << "time scale 0 freezes physics";
    // Four frames have run so far, the frozen one included.
    EXPECT_EQ(p.updates, 4) << "per-frame calls go on";
    world.GetClock().SetTimeScale(1.0f);
    world.Frame(2.0);
    // 1/3 s holds 16 whole steps of 0.02 (0.32 s); the rest is less than a step.
    EXPECT_EQ(p.fixedUpdates, 6 + 16) << "a long frame is capped at the maximum frame time (1/3 s)";
}

TEST(Lifecycle, ReparentingKeepsOrResetsWorldPlacement) {
    World world;
    GameObject& parent = world.BaseScene().CreateObject("Parent");
    GameObject& child = world.BaseScene().CreateObject("Child");
    parent.GetNode().SetPosition({10, 0, 0});
    parent.GetNode().SetLocalScale({2, 2, 2});
    child.GetNode().SetPosition({1, 2, 3});
    child.GetNode().SetParent(&parent.GetNode(), true);
    EXPECT_NEAR(glm::distance(child.GetNode().Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // Keeping the world place means solving for the local one: (1 - 10) / 2 = -4.5 on x.
    EXPECT_NEAR(child.GetNode().LocalPosition().x, -4.5f, 1e-5f);
    child.GetNode().SetParent(nullptr, true);
    // Detaching with the world place kept made the local position (1, 2, 3) again. Attaching
    // without keeping it leaves those local numbers alone, so the world place becomes 10 + 2 * 1 =
    // 12, 2 * 2 = 4 and 2 * 3 = 6.
    child.GetNode().SetParent(&parent.GetNode(), false);
    EXPECT_NEAR(glm::distance(child.GetNode().LocalPosition(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(child.GetNode().Position(), glm::vec3(12, 4, 6)), 0.0f, 1e-5f);
    // The refused call returns false and leaves the tree as it was, which the path lookup below
    // confirms.
    EXPECT_FALSE(parent.GetNode().SetParent(&child.GetNode())) << "a node cannot become its own ancestor";
    EXPECT_EQ(world.Find("Parent/Child"), &child);
}

TEST(Lifecycle, ParentingUnderAnInactiveObjectDeactivates) {
    World world;
    GameObject& hidden = world.BaseScene().CreateObject("Hidden");
    hidden.SetActive(false);
    GameObject& o = world.BaseScene().CreateObject("O");
    Probe& p = o.AddComponent<Probe>();
    o.GetNode().SetParent(&hidden.GetNode());
    EXPECT_FALSE(o.ActiveInHierarchy());
    // The component was enabled when it was added, so moving under a hidden parent sends it one
    // disable, just as switching its own object off would.
    EXPECT_EQ(p.disables, 1);
}

TEST(Lifecycle, UnloadingAVeryLargeSceneTakesTimeInProportionToIt) {
    // 100,000 objects, half of them children of one wide parent: a search per object for its place in
    // the scene's and the parent's lists makes this take seconds; a linear teardown takes milliseconds.
    World world;
    engine::Scene& base = world.CreateScene("Base");
    world.Activate(base);
    engine::Scene& scene = world.CreateScene("Big");
    GameObject& wide = scene.CreateObject("Wide");
    for (int i = 0; i < 50000; ++i) scene.CreateObject("Child", &wide);
    for (int i = 0; i < 50000; ++i) scene.CreateObject("Root");
    world.Activate(scene);
    // The clock starts after the scene is built, so building is not measured. The frame after
    // Unload is inside the measured part, so teardown left for the frame counts too.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(world.Unload("Big"));
    world.Frame(kFrame);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(world.Find("Wide"), nullptr);
    EXPECT_LT(seconds, 1.5);
}
