// The fish bowl, the mice and the grooming of the shipped house, played in-process through real
// physics, input and UI: what counts, what does not, and when each level completes.
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenPlayer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/core/GameManager.h"
#include "game/props/ActiveCat.h"
#include "game/props/CatConditioner.h"
#include "game/props/CatchMouse.h"
#include "game/props/Dragger.h"
#include "game/props/Swip.h"
#include "tests/game/props/HouseLevelWorld.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using house_test::HouseLevel;

// ---------------------------------------------------------------- the fish bowl (level 1)

constexpr const char* kFish = "Activities/FishFeast/Fish";
// Inside the bowl's volume, clear of the two bowls on the mat.
constexpr glm::vec3 kOnTheMat{2.0f, 0.05f, 6.4f};

// Loads level 1 and moves props by setting their positions directly. The bowl's volume sees such a
// move only once the world runs, so both shove helpers play 0.2 s before they return and a test
// can read the count straight after. Each test builds its own Kitchen, so nothing counted in one
// carries into the next.
struct Kitchen : HouseLevel {
    Kitchen() : HouseLevel(1) {}
    game::CatConditioner& Bowl() const { return Get<game::CatConditioner>(std::string(kFish) + "/Bowl"); }
    /// Drops the object onto the mat, as a push that ends there would.
    void ShoveOntoMat(engine::GameObject& thing, float dx = 0.0f) {
        // The offset runs along x only, to keep several things on the mat apart: an offset of 0.9
        // puts the thing at x = 2.9 with the same height and depth.
        thing.GetNode().SetPosition(kOnTheMat + glm::vec3(dx, 0.0f, 0.0f));
        Seconds(0.2);
    }
    void ShoveAway(engine::GameObject& thing) {
        // This spot is 1.5 m away in x and 1.9 m in z from the mat position, so a thing put here
        // has left the volume and its next shove is a fresh entry.
        thing.GetNode().SetPosition({3.5f, 0.05f, 4.5f});
        Seconds(0.2);
    }
    // The lookup is dereferenced unchecked, so n must be the number of a fish the level contains.
    engine::GameObject& Fish(int n) const { return *Find(std::string(kFish) + "/Fish" + std::to_string(n)); }
    /// A light box like a fish, tagged as given, lying in the kitchen.
    engine::GameObject& Thing(const std::string& name, const std::string& tag) {
        // Tag and position are set before the body and collider are added, so physics first meets
        // the object already tagged and lying off the mat. An object given its collider first
        // could touch something at its creation point.
        engine::GameObject& o = Find(kFish)->GetScene().CreateObject(name, Find(kFish));
        o.SetTag(tag);
        o.GetNode().SetPosition({3.5f, 0.05f, 4.0f});
        o.AddComponent<engine::Rigidbody>().mass = 0.2f;
        o.AddComponent<engine::BoxCollider>();
        // Two frames run before the caller gets the object, so its new components have been
        // through the world's loop before the first shove.
        Frames(2);
        return o;
    }
};

TEST(FishBowl, OnlyFishCountEachOnceAndTheFifthCompletesTheLevelASecondLater) {
    Kitchen k;
    engine::GameObject& ball = k.Thing("Ball", "Untagged");
    // The ball stays on the mat for the rest of the test, so the later counts also show that it is
    // not picked up late.
    k.ShoveOntoMat(ball);
    EXPECT_EQ(k.Bowl().f, 0) << "what is not a fish does not count";

    k.ShoveOntoMat(k.Fish(1));
    k.ShoveAway(k.Fish(1));
    k.ShoveOntoMat(k.Fish(1)); // nudged out and back in: still the same fish
    EXPECT_EQ(k.Bowl().f, 1);
    // Fish 2, 3 and 4 get offsets 0.25, 0.5 and 0.75, that is x = 2.25, 2.5 and 2.75, beside fish
    // 1 at x = 2.0.
    for (int n = 2; n <= 4; ++n) k.ShoveOntoMat(k.Fish(n), 0.25f * (n - 1));
    EXPECT_EQ(k.Bowl().f, 4);
    EXPECT_FALSE(k.Shown("HUD/CompletePanel"));

    k.ShoveOntoMat(k.Fish(5), 0.9f);
    EXPECT_EQ(k.Bowl().f, 5);
    // The shove has already played 0.2 s, so this check falls about 0.8 s after the fish was
    // placed and the next one about 1.4 s after it, one on each side of the one-second delay.
    k.Seconds(0.6);
    EXPECT_FALSE(k.Shown("HUD/CompletePanel")) << "the fifth fish completes after a second, not at once";
    k.Seconds(0.6);
    EXPECT_TRUE(k.Shown("HUD/CompletePanel"));

    engine::GameObject& sixth = k.Thing("Fish6", "fish");
    k.ShoveOntoMat(sixth, 0.5f);
    // Longer than the one-second delay, so a second completion set off by the sixth fish would
    // have been logged by now.
    k.Seconds(1.5);
    EXPECT_EQ(k.Bowl().f, 6) << "a sixth fish is counted";
    EXPECT_EQ(HouseLevel::Lines("FishFeast Activity Completed"), 1) << "but completes nothing again";
}

// ---------------------------------------------------------------- the mice (level 3)

constexpr const char* kMice = "Activities/MouseHunt/Mice";

TEST(MouseHunt, TheThirdCatchCompletesOnceAndACaughtMouseIsGoneAndTickedOff) {
    HouseLevel h(3);
    engine::GameObject* mouse = h.Find(std::string(kMice) + "/Mouse2");
    ASSERT_NE(mouse, nullptr);
    auto& catcher = h.Get<game::CatchMouse>(std::string(kMice) + "/Catcher");
    engine::GameObject* cat = h.Find("Characters/Cat");

    // The cat set down where the brown mouse is running: a real catch through its body's volume.
    cat->GetNode().SetPosition(mouse->GetNode().Position());
    h.Seconds(0.2);
    EXPECT_EQ(catcher.hitt, 1);
    EXPECT_FALSE(mouse->ActiveSelf()) << "a caught mouse leaves the room";
    EXPECT_TRUE(h.Shown(std::string(kMice) + "/UI/Goals/Row2/Done"));
    EXPECT_FALSE(h.Shown(std::string(kMice) + "/UI/Goals/Row1/Done"));

    // The scene passes the number of mice the level needs; calls past it never complete again.
    catcher.Hit(3);
    // One real catch and one direct call make two, one short of the three passed in. The next call
    // reaches three, and the panel must show without a frame being run.
    EXPECT_FALSE(h.Shown("HUD/CompletePanel"));
    catcher.Hit(3);
    EXPECT_TRUE(h.Shown("HUD/CompletePanel"));
    catcher.Hit(3);
    catcher.Hit(3);
    // The count goes on to 5 while the completion line stays at one, so completing belongs to
    // reaching the needed number, not to being at or above it.
    EXPECT_EQ(catcher.hitt, 5);
    EXPECT_EQ(HouseLevel::Lines("MouseHunt Activity Completed"), 1);
}

TEST(MouseHunt, AMouseHurriesWhileTheCatIsNearAndSlowsWhenItIsGone) {
    HouseLevel h(3);
    engine::GameObject* mouse = h.Find(std::string(kMice) + "/Mouse1");
    auto& run = h.Get<engine::TweenPlayer>(std::string(kMice) + "/Mouse1");
    engine::GameObject* cat = h.Find("Characters/Cat");
    // Checked before the cat is moved, so the level's own starting place for the cat must be out
    // of the mouse's range.
    EXPECT_FLOAT_EQ(run.Speed(), 1.0f);
    cat->GetNode().SetPosition(mouse->GetNode().Position() + glm::vec3(0.0f, 0.0f, 0.7f));
    h.Frames(3);
    EXPECT_GT(run.Speed(), 2.0f);
    cat->GetNode().SetPosition({-2.0f, 2.9f, 8.0f});
    h.Seconds(0.3);
    EXPECT_FLOAT_EQ(run.Speed(), 1.0f);
}

// ---------------------------------------------------------------- grooming (level 4)

constexpr const char* kBath = "Activities/BathTime/Bath";

// Plays one finger, touch 0, through Press, any number of Holds and then Lift. Each helper opens
// an input frame, feeds in one touch event and runs one world frame, so the event is handled
// before the helper returns.
struct Bathroom : HouseLevel {
    Bathroom() : HouseLevel(4) {}
    engine::Image& Bar() const { return Get<engine::Image>(std::string(kBath) + "/UI/Bar/Fill"); }
    game::Dragger& Tool() const { return Get<game::Dragger>(std::string(kBath) + "/UI/Tool"); }
    engine::UiRect& ToolRect() const { return Get<engine::UiRect>(std::string(kBath) + "/UI/Tool"); }
    /// The cat in the tub is in the middle of the bath camera's picture.
    static glm::vec2 OverTheCat() { return {960.0f, 540.0f}; }
    static glm::vec2 OverTheWall() { return {300.0f, 900.0f}; }
    // The tool's centre is looked up on each press because the tool moves and can be hidden. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Press() {
        const auto at = ui.ScreenCentreOf(std::string(kBath) + "/UI/Tool");
        ASSERT_TRUE(at.has_value());
        input.BeginFrame();
        input.TouchDown(0, *at);
        world.Frame(house_test::kFrame);
    }
    // Moves the finger once and then lets time pass with it still down, so the touch lasts one
    // frame longer than the given seconds. A further Hold continues the same touch.
    void Hold(glm::vec2 at, double seconds) {
        input.BeginFrame();
        input.TouchMove(0, at);
        world.Frame(house_test::kFrame);
        Seconds(seconds);
    }
    void Lift() {
        input.BeginFrame();
        input.TouchUp(0);
        world.Frame(house_test::kFrame);
    }
    // A state being blended into counts as playing, so the tests need not know how long a
    // transition takes. Without a current player the answer is false.
    bool CatPlays(const char* state) const {
        const engine::Animator* cat = game::GameManager::Instance()->CurrentPlayer.Get();
        return cat && (cat->GetCurrentAnimatorStateInfo(0).IsName(state) ||
                       (cat->IsInTransition(0) && cat->GetNextAnimatorStateInfo(0).IsName(state)));
    }
};

TEST(Grooming, TheBarFillsOnlyWhileTheToolIsOverTheCatAndTheToolFollowsTheFinger) {
    Bathroom b;
    const glm::vec2 home = b.ToolRect().AnchoredPosition();
    b.Press();
    b.Hold(Bathroom::OverTheWall(), 2.0);
    EXPECT_FLOAT_EQ(b.Bar().FillAmount(), 0.0f) << "held over the wall";
    EXPECT_FALSE(b.CatPlays("D_chodai"));
    const engine::Rect where = b.ToolRect().ScreenRect();
    EXPECT_NEAR(where.x + where.width / 2, Bathroom::OverTheWall().x, 2.0f) << "the tool is under the finger";

    b.Hold(Bathroom::OverTheCat(), 1.0);
    // One second at a quarter per second gives 0.25; the tolerance of 0.03 is worth about 0.12 s
    // of filling, which covers the extra frame of the move.
    EXPECT_NEAR(b.Bar().FillAmount(), 0.25f, 0.03f) << "a quarter of the bar per second over the cat";
    EXPECT_TRUE(b.Shown(std::string(kBath) + "/Bubbles"));
    EXPECT_TRUE(b.CatPlays("D_chodai"));
    b.Hold(Bathroom::OverTheWall(), 0.5);
    EXPECT_TRUE(b.Shown(std::string(kBath) + "/Bubbles")) << "the bubbles stay until the tool is let go";

    b.Lift();
    EXPECT_FALSE(b.Shown(std::string(kBath) + "/Bubbles")) << "and stop in the frame it is";
    EXPECT_EQ(b.ToolRect().AnchoredPosition(), home) << "the tool jumps back";
    // Gives the cat time to leave the grooming state, which unlike the bubbles need not end in the
    // frame of the release.
    b.Seconds(0.5);
    EXPECT_TRUE(b.CatPlays("Idle"));
    EXPECT_NEAR(b.Bar().FillAmount(), 0.25f, 0.03f) << "a let-go tool keeps what was done";
}

TEST(Grooming, TheFirstFullBarStartsTheShowerAndOnlyTheSecondCompletes) {
    Bathroom b;
    b.Press();
    // A bar filling at 0.25 per second needs 4 s; the extra 0.2 s must not start the next bar,
    // which is why it reads exactly 0 below.
    b.Hold(Bathroom::OverTheCat(), 4.2);
    EXPECT_TRUE(b.Tool().Shower);
    EXPECT_FLOAT_EQ(b.Bar().FillAmount(), 0.0f);
    EXPECT_FALSE(b.Shown(std::string(kBath) + "/UI/Tool")) << "the soap is put away";
    EXPECT_TRUE(b.Shown(std::string(kBath) + "/UI/ShowerBtn"));
    EXPECT_FALSE(b.Shown("HUD/CompletePanel"));
    // The finger is still down although the soap has gone, so it is lifted before the button is
    // tapped.
    b.Lift();

    b.Tap(std::string(kBath) + "/UI/ShowerBtn");
    EXPECT_TRUE(b.Shown(std::string(kBath) + "/UI/Tool/ShowerIcon"));

    b.Press();
    b.Hold(Bathroom::OverTheCat(), 2.0);
    EXPECT_TRUE(b.Shown(std::string(kBath) + "/Water"));
    EXPECT_FALSE(b.Shown(std::string(kBath) + "/Bubbles")) << "with the shower up, water instead of bubbles";
    EXPECT_FALSE(b.Shown("HUD/CompletePanel"));
    // The same touch goes on, so 2.0 s and 2.2 s add up to 4.2 s, again just past the 4 s a full
    // bar takes.
    b.Hold(Bathroom::OverTheCat(), 2.2);
    EXPECT_TRUE(b.Shown("HUD/CompletePanel"));
    EXPECT_FALSE(b.Shown(std::string(kBath) + "/UI/ShowerBtn"));
    EXPECT_EQ(HouseLevel::Lines("BathTime Activity Completed"), 1);
}

// ---------------------------------------------------------------- the store's swipes and the coat

TEST(Swip, TravelsBeyondTheThresholdAreSwipesAndTheRestAreTaps) {
    // The field `to` is the travel from the starting point, not the end point; the loop adds it to
    // (500, 500).
    struct Case {
        glm::vec3 to;
        const char* gesture;
    };
    const float d = 162.0f; // 15 % of 1080 pixels
    const Case cases[] = {
        {{d, d, 0}, "Tap"},                // exactly the threshold on both axes
        {{-40, 10, 0}, "Tap"},
        {{d + 1, 20, 0}, "Right Swipe"},
        {{-300, 299, 0}, "Left Swipe"},
        {{200, 200, 0}, "Up Swipe"},       // a diagonal counts as vertical
        {{-200, -200, 0}, "Down Swipe"},
        {{10, -d - 1, 0}, "Down Swipe"},
    };
    // Whole pixel values are exact in a float, so 662 - 500 gives exactly 162 and the first case
    // really sits on the threshold. The pair -300 and 299 shows that one pixel more sideways is
    // enough to be horizontal.
    for (const Case& c : cases) EXPECT_STREQ(game::Swip::Classify({500, 500, 0}, glm::vec3(500, 500, 0) + c.to, d), c.gesture);
}

TEST(ActiveCat, TheHouseCatWearsTheChosenCoatAndTheFirstOneWithoutAUsableChoice) {
    struct Case {
        int chosen; // -1: nothing saved
        engine::Color fur;
    };
    const engine::Color orange{0xE0 / 255.0f, 0x8A / 255.0f, 0x3C / 255.0f, 1.0f};
    const engine::Color grey{0x9A / 255.0f, 0xA3 / 255.0f, 0xB5 / 255.0f, 1.0f};
    const engine::Color cream{0xF3 / 255.0f, 0xE6 / 255.0f, 0xCC / 255.0f, 1.0f};
    // -1 passes an empty save and 7 names no coat; both must end in the first coat, orange.
    for (const Case& c : {Case{-1, orange}, Case{1, grey}, Case{2, cream}, Case{7, orange}}) {
        // The saved choice is handed over at construction, so each case needs a level of its own.
        HouseLevel h(1, c.chosen >= 0 ? std::map<std::string, int>{{"catbought", c.chosen}} : std::map<std::string, int>{});
        const auto& torso = h.Get<engine::MeshRenderer>("Characters/Cat/Model/Torso/TorsoMesh");
        EXPECT_NEAR(torso.color.r, c.fur.r, 0.01f) << c.chosen;
        EXPECT_NEAR(torso.color.g, c.fur.g, 0.01f) << c.chosen;
        EXPECT_NEAR(torso.color.b, c.fur.b, 0.01f) << c.chosen;
    }
}

} // namespace
