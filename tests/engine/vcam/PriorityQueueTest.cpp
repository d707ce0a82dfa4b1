/*
 * Checks how virtual cameras are ordered in the system's queue and which of them the brain shows.
 * The queue runs from high to low priority, and among equals the camera activated last comes
 * first, tracked by a sequence number. Enabling and disabling change the queue at once, but a new
 * Priority value counts only from the next frame. The brain picks up the head during Step, so
 * tests can read Head() straight away but ActiveVirtualCamera() only after a step.
 */
#include "tests/engine/vcam/VcamTestWorld.h"

using engine::VirtualCamera;
using engine::VirtualCameraBase;
using vcam_test::VcamWorld;

TEST(VcamPriority, HigherPriorityLeadsWhateverTheOrderOfEnabling) {
    VcamWorld w;
    // Added in the order 20, 5, 10, so neither the order of adding nor its reverse gives the
    // expected queue.
    VirtualCamera& high = w.AddCamera("High", {0, 0, 0}, 20);
    VirtualCamera& low = w.AddCamera("Low", {1, 0, 0}, 5);
    VirtualCamera& mid = w.AddCamera("Mid", {2, 0, 0}, 10);
    EXPECT_EQ(w.system.Head(), &high);
    ASSERT_EQ(w.system.Queue().size(), 3u);
    EXPECT_EQ(w.system.Queue()[0], &high);
    EXPECT_EQ(w.system.Queue()[1], &mid);
    EXPECT_EQ(w.system.Queue()[2], &low);
    w.Step();
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &high);
}

TEST(VcamPriority, TiesGoToTheMostRecentlyEnabled) {
    VcamWorld w;
    // Both keep the same default priority, which leaves only the order of activation to decide.
    VirtualCamera& first = w.AddCamera("First", {0, 0, 0});
    VirtualCamera& second = w.AddCamera("Second", {1, 0, 0});
    EXPECT_EQ(w.system.Head(), &second);
    EXPECT_GT(second.Sequence(), first.Sequence());

    // Off and on again is a new activation: it leads its equals again.
    first.SetEnabled(false);
    EXPECT_FALSE(first.IsQueued());
    EXPECT_EQ(w.system.Head(), &second);
    first.SetEnabled(true);
    EXPECT_EQ(w.system.Head(), &first);

    // Reactivating the object counts the same as enabling the component.
    second.GetGameObject().SetActive(false);
    second.GetGameObject().SetActive(true);
    EXPECT_EQ(w.system.Head(), &second);
}

TEST(VcamPriority, APriorityChangeIsNoticedAtTheNextUpdateAndRequeuesAsMostRecent) {
    VcamWorld w;
    VirtualCamera& a = w.AddCamera("A", {0, 0, 0});
    VirtualCamera& b = w.AddCamera("B", {1, 0, 0});
    w.Step();
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &b);

    // Down and back up to the same value: A comes back as the newest among the 10s.
    a.Priority = 5;
    w.Step();
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &b);
    // Writing the field moves nothing by itself. The next update notices the new value and queues
    // the camera anew, which gives it a higher sequence number than B.
    a.Priority = 10;
    EXPECT_EQ(w.system.Head(), &b) << "not re-queued before its update";
    w.Step();
    EXPECT_EQ(w.system.Head(), &a);
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &a);
    EXPECT_GT(a.Sequence(), b.Sequence());

    // Raising a priority above the rest takes over in the same frame's brain step.
    b.Priority = 11;
    w.Step();
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &b);
}

TEST(VcamPriority, EveryPriorityChangedInAFrameIsNoticedInThatFrame) {
    VcamWorld w;
    VirtualCamera& a = w.AddCamera("A", {0, 0, 0});
    VirtualCamera& b = w.AddCamera("B", {1, 0, 0});
    VirtualCamera& c = w.AddCamera("C", {2, 0, 0});
    w.Step();
    ASSERT_EQ(w.brain.ActiveVirtualCamera(), &c);
    // Lowering the head moves it behind the others while the changes are being collected.
    c.Priority = 5;
    // C led as the newest of three equals. The new order is A (10), B (8), C (5). If the walk over
    // the cameras lost its place when C moved back, B's change could be missed and B would still
    // lead with its old priority.
    b.Priority = 8;
    w.Step();
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &a);
    ASSERT_EQ(w.system.Queue().size(), 3u);
    EXPECT_EQ(w.system.Queue()[1], &b);
    EXPECT_EQ(w.system.Queue()[2], &c);
}

TEST(VcamPriority, MoveToTopLeadsOnlyAmongEquals) {
    VcamWorld w;
    VirtualCamera& a = w.AddCamera("A", {0, 0, 0}, 10);
    VirtualCamera& b = w.AddCamera("B", {1, 0, 0}, 10);
    VirtualCamera& top = w.AddCamera("Top", {2, 0, 0}, 12);
    // A was enabled before B and so stood behind it. The call puts it ahead of B, but not past
    // Top, whose priority is 12.
    a.MoveToTopOfPrioritySubqueue();
    EXPECT_EQ(w.system.Head(), &top);
    ASSERT_EQ(w.system.Queue().size(), 3u);
    EXPECT_EQ(w.system.Queue()[1], &a);
    EXPECT_EQ(w.system.Queue()[2], &b);
    top.SetEnabled(false);
    EXPECT_EQ(w.system.Head(), &a);
}

TEST(VcamPriority, DisabledInactiveAndDestroyedCamerasLeaveTheQueue) {
    VcamWorld w;
    VirtualCamera& base = w.AddCamera("Base", {0, 0, 0}, 1);
    VirtualCamera& focus = w.AddCamera("Focus", {1, 0, 0}, 20);
    focus.GetGameObject().SetActive(false);
    EXPECT_EQ(w.system.Head(), &base);
    focus.GetGameObject().SetActive(true);
    EXPECT_EQ(w.system.Head(), &focus);
    // Destroying goes with a frame before the queue is read. focus refers to the destroyed camera,
    // so nothing below may use it.
    w.world.Destroy(&focus.GetGameObject());
    w.Step();
    EXPECT_EQ(w.system.Head(), &base);
    EXPECT_EQ(w.system.Queue().size(), 1u);
}

TEST(VcamPriority, TheServiceAdoptsCamerasEnabledBeforeItAndLetsGoWhenGone) {
    // The world is built without the camera system, which is then created and destroyed inside the
    // inner scope while the cameras live on. This covers both orders of setting up.
    engine::World world;
    auto& a = world.BaseScene().CreateObject("A").AddComponent<VirtualCamera>();
    auto& off = world.BaseScene().CreateObject("Off").AddComponent<VirtualCamera>();
    off.SetEnabled(false);
    world.Frame(vcam_test::kStep);  // no service: nothing happens, nothing breaks
    EXPECT_FALSE(a.IsQueued());
    {
        engine::VirtualCameraSystem system(world);
        EXPECT_EQ(world.Service<engine::VirtualCameraSystem>(), &system);
        // The constructor takes in the cameras that are already enabled and passes over the
        // disabled one.
        EXPECT_TRUE(a.IsQueued());
        EXPECT_FALSE(off.IsQueued());
        EXPECT_EQ(system.Head(), &a);
    }
    EXPECT_EQ(world.Service<engine::VirtualCameraSystem>(), nullptr);
    // The system takes its cameras out of the queue as it goes. A camera that still counted as
    // queued would call into freed memory when disabled.
    EXPECT_FALSE(a.IsQueued());
    a.SetEnabled(false);  // must not reach the system that is gone
    a.SetEnabled(true);
    world.Frame(vcam_test::kStep);
}
