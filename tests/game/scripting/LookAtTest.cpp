// The watcher and its detection meter, and the look-at trigger volume, through the real physics,
// UI and heads-up display: the meter fills while a "Cat" collider is inside and empties when it hides,
// a full meter fails the mission and freezes the game; lookers turn about the vertical only.
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/progression/UIManager.h"
#include "game/scripting/LookAt.h"
#include "game/scripting/LookAtTrigger.h"
#include "tests/game/scripting/PeopleTestWorld.h"

using namespace people_test;

namespace {

// Builds one watcher with its meter, its failure panel and a cat waiting outside, so that a test
// only has to move the cat and run time. The world is declared first because everything else
// points into it, and it is destroyed last.
struct Watch {
    PeopleWorld w;
    engine::GameObject* watcher = nullptr;
    engine::GameObject* container = nullptr;
    engine::GameObject* failedPanel = nullptr;
    engine::GameObject* cat = nullptr;
    engine::Image* meter = nullptr;
    game::LookAt* look = nullptr;

    Watch() {
        engine::GameObject& hud = w.Object("HUD");
        failedPanel = &w.Object("FailedPanel", {}, &hud);
        failedPanel->SetActive(false);
        hud.AddComponent<game::UIManager>().MissionFailedPanel = failedPanel;
        // The image that fills sits inside this container. The watcher is given only the image,
        // yet the tests expect the container to be shown and hidden, so the parent link matters.
        container = &w.UiElement("Meter", {100, 900}, {400, 80});
        container->SetActive(false);
        engine::GameObject& fill = w.world.BaseScene().CreateObject("Fill", container);
        fill.AddComponent<engine::UiRect>();
        meter = &fill.AddComponent<engine::Image>();
        meter->type = engine::ImageType::Filled;
        meter->SetFillAmount(0.0f);

        watcher = &w.Volume("Watcher", {0, 1, 0});
        look = &watcher->AddComponent<game::LookAt>();
        look->Target = &w.Object("Gaze", {3, 0, 4});
        look->Filler = meter;
        // The object is named "Sensor" and tagged "Cat", so a match on the object's name would not
        // pass these tests. It starts at x = 10, well outside the 2 m box.
        cat = &w.Mover("Sensor", "Cat");
        w.Step();
    }
    bool Failed() const { return failedPanel->ActiveSelf(); }
};

} // namespace

TEST(LookAt, TenSecondsInViewFillTheMeterToExactlyOneFailTheMissionAndFreezeTheGame) {
    Watch t;
    EXPECT_LT(engine::Mathf::Angle(t.watcher->GetNode().Forward(), glm::vec3(3, -1, 4)), 0.1f) << "faces its target, pitch included";
    t.w.MoveTo(*t.cat, {0, 1, 0}); // two frames: the entry is seen in the second
    EXPECT_TRUE(t.look->fill);
    EXPECT_TRUE(t.container->ActiveSelf()) << "the meter shows while the cat is seen";
    // The meter gains 0.1 a second, or 0.002 per 0.02 s frame. These 495 frames bring it to about
    // 0.99, just short of failing; the next five take it to the end.
    t.w.Run(9.9f);
    EXPECT_FALSE(t.Failed());
    EXPECT_LT(t.meter->FillAmount(), 1.0f);
    EXPECT_GT(t.meter->FillAmount(), 0.98f);
    t.w.Run(0.1f);
    EXPECT_TRUE(t.Failed()) << "ten seconds in view fail the mission";
    EXPECT_EQ(t.meter->FillAmount(), 1.0f);
    EXPECT_EQ(t.w.world.GetClock().TimeScale(), 0.0f);
    EXPECT_FALSE(t.watcher->ActiveSelf()) << "the watcher switches itself off";
}

TEST(LookAt, HidingAfterSixSecondsHidesTheMeterWhichDrainsOverTheNextSix) {
    Watch t;
    t.w.MoveTo(*t.cat, {0, 1, 0});
    // One frame less than six seconds, 299 instead of 300, because the second frame of MoveTo
    // already sees the cat inside. The tolerance of 0.005 leaves room for about two frames of
    // filling.
    t.w.Run(6.0f - 0.02f);
    EXPECT_NEAR(t.meter->FillAmount(), 0.6f, 0.005f);
    t.w.MoveTo(*t.cat, {10, 0, 0});
    EXPECT_FALSE(t.look->fill);
    EXPECT_FALSE(t.container->ActiveSelf()) << "the meter goes when the cat hides";
    // The drain runs at the filling rate, from 0.6 to 0.3 in three seconds. It goes on although
    // the meter's container is inactive, so it cannot depend on the hidden image being ticked.
    t.w.Run(3.0f);
    EXPECT_NEAR(t.meter->FillAmount(), 0.3f, 0.01f);
    // Together 6.1 s of draining, a little more than 0.6 needs, so an exact zero shows that the
    // amount stops at empty.
    t.w.Run(3.1f);
    EXPECT_EQ(t.meter->FillAmount(), 0.0f) << "and drains to empty, no further";
    EXPECT_FALSE(t.Failed());
}

TEST(LookAt, OnlyACatFillsTheMeterAndAWatcherWithoutItsMeterReportsItAndDoesNothing) {
    Watch t;
    engine::GameObject& player = t.w.Mover("Player", "Player");
    t.w.MoveTo(player, {0, 1, 0});
    t.w.Run(1.0f);
    EXPECT_FALSE(t.look->fill);
    EXPECT_EQ(t.meter->FillAmount(), 0.0f);

    // Clearing the history makes the count below cover only what the missing meter causes.
    engine::Log::ClearHistory();
    t.look->Filler = nullptr;
    t.w.MoveTo(*t.cat, {0, 1, 0});
    // Eleven seconds would be enough to fail the mission with a meter in place, and 550 frames
    // enough to expose a message repeated each frame.
    t.w.Run(11.0f);
    EXPECT_FALSE(t.Failed());
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 1) << "one message, not one a frame";
}

TEST(LookAtTrigger, EveryLookerTakesTheHeadingFromTheVolumesCentreToTheEnteringObject) {
    PeopleWorld w;
    engine::GameObject& volume = w.Volume("Counter", {0, 0, 0});
    auto& trigger = volume.AddComponent<game::LookAtTrigger>();
    // The two lookers stand apart on purpose. Facing the cat itself from their own places would
    // need about 79 degrees for the first and -163 for the second, while the line from the
    // volume's centre to (0.7, 0.7) gives both 45.
    engine::GameObject& mum = w.Object("Mum", {-3, 0, 0});
    engine::GameObject& child = w.Object("Child", {2, 0, 5});
    trigger.Looker = {&mum.GetNode(), &child.GetNode()};
    trigger.TriggerTags = {"Player", "Player"}; // listed twice: turns and fires twice
    std::vector<std::string> log;
    trigger.OnTriggerEnterEvent.AddListener([&] {
        // The rotation is read while the event fires, so the log proves that the lookers turn
        // before the listeners run.
        log.push_back(engine::Mathf::QuatEquals(mum.GetNode().Rotation(), engine::Mathf::Euler(0, 45, 0)) ? "enter, turned" : "enter, not turned");
    });
    trigger.OnTriggerExitEvent.AddListener([&] { log.push_back("exit"); });
    engine::GameObject& cat = w.Mover("Cat", "Player", {10, 0, 10});
    w.Step();
    // Entering at (0.7, 0.5, 0.7), up and to the north-east of the centre.
    w.MoveTo(cat, {0.7f, 0.5f, 0.7f});
    const glm::quat heading = engine::Mathf::Euler(0, 45, 0);
    EXPECT_TRUE(engine::Mathf::QuatEquals(mum.GetNode().Rotation(), heading)) << "parallel to the line from the centre, level";
    EXPECT_TRUE(engine::Mathf::QuatEquals(child.GetNode().Rotation(), heading)) << "the same for every looker";
    EXPECT_EQ(log, (std::vector<std::string>{"enter, turned", "enter, turned"}));
    w.MoveTo(cat, {10, 0, 10});
    // Two enters and two exits: leaving also fires once for each matching entry in the tag list.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(), "exit");

    w.Object("Stranger").SetTag("Dog");
    engine::GameObject& dog = w.Mover("Dog", "Dog", {10, 0, -10});
    // This point lies inside the box, so the dog really overlaps it and only its tag keeps the log
    // unchanged.
    w.MoveTo(dog, {0, 0.5f, -0.5f});
    EXPECT_EQ(log.size(), 4u) << "other tags do not count";
}
