// The cat's meow and paw swipe in the shipped house, played through the real input, UI, animation and
// physics: the HUD buttons and the keys, which meows it picks and how often, who turns to look, and
// light props knocked off a table.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/ik/LookAtIK.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/CatMeow.h"
#include "game/character/CatPawSwipe.h"
#include "game/props/LightProp.h"
#include "game/scripting/NPC_LookAtHandler.h"
#include "tests/game/props/HouseLevelWorld.h"
#include <set>

using house_test::HouseLevel;

namespace {

constexpr int kSneakLevel = 6;   // the living room, dad in his armchair
constexpr int kFishLevel = 1;    // the kitchen

void PressKey(HouseLevel& h, engine::KeyCode key) {
    h.input.BeginFrame();
    h.input.SetKey(key, true);
    h.world.Frame(testing_support::kFrame);
    h.input.BeginFrame();
    h.input.SetKey(key, false);
    h.world.Frame(testing_support::kFrame);
}

/// Puts the player's cat at rest at `at`, facing `yaw` degrees about Y.
void PlaceCat(HouseLevel& h, glm::vec3 at, float yaw) {
    engine::GameObject* cat = h.Find("Characters/Cat");
    ASSERT_NE(cat, nullptr);
    cat->GetNode().SetPositionAndRotation(at, engine::Mathf::Euler(0.0f, yaw, 0.0f));
    if (auto* body = cat->GetComponent<engine::Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
    h.Seconds(0.5);
}

} // namespace

TEST(CatActions, TheMeowAndSwipeButtonsAndKeysReachTheCat) {
    HouseLevel h(kFishLevel);
    auto& meow = h.Get<game::CatMeow>("Characters/Cat");
    auto& swipe = h.Get<game::CatPawSwipe>("Characters/Cat");
    auto& animator = h.Get<engine::Animator>("Characters/Cat");
    const int actions = animator.LayerIndex("Actions");
    ASSERT_GE(actions, 0);
    ASSERT_TRUE(h.Shown("HUD/Controls/MeowBtn"));
    ASSERT_TRUE(h.Shown("HUD/Controls/SwipeBtn"));

    h.Tap("HUD/Controls/MeowBtn");
    EXPECT_EQ(meow.Meows(), 1) << "a finger on the meow button";
    h.Frames(2);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(actions).IsName("Meow")) << "the mouth opens";
    h.Seconds(1.5);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(actions).IsName("None")) << "and closes again";
    PressKey(h, engine::KeyCode::M);
    EXPECT_EQ(meow.Meows(), 2) << "the M key";
    EXPECT_EQ(swipe.Swipes(), 0) << "meowing is not swiping";

    h.Tap("HUD/Controls/SwipeBtn");
    EXPECT_EQ(swipe.Swipes(), 1) << "a finger on the swipe button";
    h.Frames(8); // past the mouth's cross-fade and then the paw's
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(actions).IsName("Swipe")) << "the paw goes out";
    h.Seconds(1.0);
    PressKey(h, engine::KeyCode::E);
    EXPECT_EQ(swipe.Swipes(), 2) << "the E key";
    EXPECT_EQ(meow.Meows(), 2);

    // Paused, the buttons do nothing until play goes on.
    h.Tap("HUD/Indicators/PauseBtn");
    h.Seconds(0.5);
    PressKey(h, engine::KeyCode::M);
    PressKey(h, engine::KeyCode::E);
    EXPECT_EQ(meow.Meows(), 2) << "no meow while paused";
    EXPECT_EQ(swipe.Swipes(), 2) << "no swipe while paused";
}

TEST(CatActions, MeowsVaryNeverRepeatBackToBackAndWaitForTheCooldown) {
    HouseLevel h(kFishLevel);
    auto& meow = h.Get<game::CatMeow>("Characters/Cat");
    ASSERT_GE(meow.Clips.size(), 3u);

    // Hammering the key every frame for two seconds is a meow now and then, not one a frame.
    for (int i = 0; i < testing_support::FramesIn(2.0) / 2; ++i) PressKey(h, engine::KeyCode::M);
    EXPECT_EQ(meow.Meows(), 2) << "one at once, the next after the cooldown of " << meow.Cooldown << " s";

    std::set<int> heard;
    int last = meow.LastClip();
    for (int i = 0; i < 24; ++i) {
        h.Seconds(meow.Cooldown + 0.05);
        ASSERT_TRUE(meow.TryMeow()) << "meow " << i << " after the cooldown";
        EXPECT_NE(meow.LastClip(), last) << "the same meow twice running, at meow " << i;
        last = meow.LastClip();
        heard.insert(last);
    }
    EXPECT_EQ(heard.size(), meow.Clips.size()) << "every meow comes up";
}

TEST(CatActions, APersonWithinEarshotTurnsToTheMeowingCatAndThenLooksAwayAgain) {
    HouseLevel h(kSneakLevel);
    auto& meow = h.Get<game::CatMeow>("Characters/Cat");
    auto& dad = h.Get<game::NPC_LookAtHandler>("People/Dad");
    auto& dadLook = h.Get<engine::LookAtIK>("People/Dad");
    auto& mum = h.Get<game::NPC_LookAtHandler>("People/Mum");
    engine::Node& cat = h.Find("Characters/Cat")->GetNode();
    const glm::vec3 dadAt = h.Find("People/Dad")->GetNode().Position();

    // Far across the room: dad does not hear it.
    PlaceCat(h, dadAt + glm::vec3(-0.6f, 0.0f, -4.4f), 0.0f);
    ASSERT_FLOAT_EQ(dadLook.Weight(), 0.0f);
    ASSERT_TRUE(meow.TryMeow());
    h.Seconds(1.0);
    EXPECT_FALSE(dad.Hearing());
    EXPECT_FLOAT_EQ(dadLook.Weight(), 0.0f) << "out of earshot";

    // Behind his armchair, where he would never see the cat: the meow turns his head round.
    PlaceCat(h, dadAt + glm::vec3(0.6f, 0.0f, 1.1f), 180.0f);
    h.Seconds(meow.Cooldown);
    ASSERT_FLOAT_EQ(dadLook.Weight(), 0.0f) << "he does not see the cat behind him";
    ASSERT_TRUE(meow.TryMeow());
    EXPECT_TRUE(dad.Hearing());
    EXPECT_FALSE(mum.Hearing()) << "mum in the kitchen is too far away";
    h.Seconds(0.7);
    EXPECT_EQ(dadLook.Target(), &cat);
    EXPECT_FLOAT_EQ(dadLook.Weight(), 1.0f) << "his head turns to the cat";
    // After the moment his head goes back to what it was doing: his own rule, which does not see a cat
    // behind him.
    h.Seconds(meow.LookSeconds + 0.6);
    EXPECT_FALSE(dad.Hearing());
    EXPECT_FLOAT_EQ(dadLook.Weight(), 0.0f);
    EXPECT_EQ(dadLook.Target(), &cat) << "still the player he follows";
}

TEST(CatActions, ASwipeKnocksTheCupOffTheTableAndItLandsWithOneSound) {
    HouseLevel h(kFishLevel);
    auto& swipe = h.Get<game::CatPawSwipe>("Characters/Cat");
    engine::GameObject* cupObject = h.Find("House/Kitchen/TableCup");
    ASSERT_NE(cupObject, nullptr);
    auto& cup = h.Get<game::LightProp>("House/Kitchen/TableCup");
    auto& cupBody = h.Get<engine::Rigidbody>("House/Kitchen/TableCup");
    const glm::vec3 onTable = cupObject->GetNode().Position();
    ASSERT_NEAR(onTable.y, 0.75f, 0.01f) << "the cup stands on the dining table";
    EXPECT_EQ(cup.Landings(), 0) << "standing on the table is no landing";

    // The cat on the table, the cup in front of its paw and the table's edge beyond it.
    PlaceCat(h, onTable + glm::vec3(-0.35f, 0.0f, 0.0f), 90.0f);
    ASSERT_NEAR(cupObject->GetNode().Position().x, onTable.x, 0.01f) << "the cat has not bumped the cup";
    ASSERT_EQ(cup.Landings(), 0);
    PressKey(h, engine::KeyCode::E);
    h.Seconds(0.3);
    EXPECT_EQ(swipe.LastHits(), 1) << "the paw reached the cup";
    h.Seconds(2.5);
    const glm::vec3 landed = cupObject->GetNode().Position();
    EXPECT_LT(landed.y, 0.15f) << "the cup fell to the floor";
    EXPECT_GT(landed.x, onTable.x + 0.1f) << "pushed away from the cat";
    EXPECT_EQ(cup.Landings(), 1) << "one landing, one sound";
    EXPECT_GT(cup.LastImpactSpeed(), 2.5f) << "it hit the floor from the table's height";
    EXPECT_GT(cup.LastLandingVolume(), 0.5f);
    // At rest: no jitter, no sound on the floor where it lies.
    h.Seconds(1.0);
    const glm::vec3 rest = cupObject->GetNode().Position();
    h.Seconds(1.0);
    EXPECT_LT(glm::length(cupObject->GetNode().Position() - rest), 1e-3f);
    EXPECT_LT(glm::length(cupBody.Velocity()), 0.02f);
    EXPECT_EQ(cup.Landings(), 1);
}

TEST(CatActions, ASwipeWithNothingLightInReachMovesNothing) {
    HouseLevel h(kFishLevel);
    auto& swipe = h.Get<game::CatPawSwipe>("Characters/Cat");
    engine::Node& cat = h.Find("Characters/Cat")->GetNode();
    // Nose to the kitchen's east wall, beside the bin: walls, cabinets and heavy things stay put, and
    // so does the cat.
    PlaceCat(h, {4.7f, 0.0f, 4.8f}, 90.0f);
    const glm::vec3 catAt = cat.Position();
    const glm::vec3 binAt = h.Find("House/Kitchen/Bin")->GetNode().Position();
    for (int i = 0; i < 3; ++i) {
        PressKey(h, engine::KeyCode::E);
        h.Seconds(swipe.Cooldown + 0.1);
        EXPECT_EQ(swipe.LastHits(), 0);
    }
    EXPECT_EQ(swipe.Swipes(), 3);
    EXPECT_LT(glm::length(cat.Position() - catAt), 0.02f) << "the swipe does not move the cat";
    EXPECT_LT(glm::length(h.Find("House/Kitchen/Bin")->GetNode().Position() - binAt), 1e-4f);
}

TEST(CatActions, TheCatsButtonsGiveWayWhereAMissionHasItsOwnControls) {
    // The penalty kicks' aim and kick buttons and the grooming tool sit where the cat's buttons are.
    for (int level : {2, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        HouseLevel h(level);
        EXPECT_FALSE(h.Shown("HUD/Controls/MeowBtn"));
        EXPECT_FALSE(h.Shown("HUD/Controls/SwipeBtn"));
        EXPECT_TRUE(h.Shown("HUD/Controls/JumpBtn")) << "the rest of the controls stay";
    }
}

TEST(CatActions, EveryLightPropBattedOffAWorktopLandsOnceAndLiesStill) {
    HouseLevel h(kSneakLevel); // the kitchen floor without the fish feast's fish on it
    std::vector<game::LightProp*> props;
    h.world.FindObjectsOfType(props);
    ASSERT_GE(props.size(), 6u) << "cups, pens, a plant pot and a toy in the house";
    PlaceCat(h, {0.5f, 0.0f, 7.5f}, 0.0f); // out in the hall, clear of where they land and of dad's eyes
    // Each from a worktop's height over the open kitchen floor, flying off as fast as a swipe sends the
    // lightest thing: none falls through the floor, bounces into a second sound or keeps rocking.
    for (size_t i = 0; i < props.size(); ++i) {
        game::LightProp& prop = *props[i];
        SCOPED_TRACE(prop.GetGameObject().Path());
        auto& body = *prop.GetGameObject().GetComponent<engine::Rigidbody>();
        const int before = prop.Landings();
        prop.GetNode().SetPositionAndRotation({2.2f + 0.35f * static_cast<float>(i % 6), 0.95f, 4.3f + 0.4f * static_cast<float>(i / 6)},
                                              engine::Mathf::Euler(0.0f, 0.0f, 0.0f));
        body.SetVelocity({0.0f, 0.6f, 2.5f});
        body.SetAngularVelocity(glm::vec3(0.0f));
        h.Seconds(3.0);
        EXPECT_GT(prop.GetNode().Position().y, -0.01f) << "through the floor";
        EXPECT_LT(prop.GetNode().Position().y, 0.1f) << "on the floor";
        EXPECT_EQ(prop.Landings(), before + 1);
        EXPECT_LT(glm::length(body.Velocity()), 0.02f) << "at rest";
        EXPECT_LT(glm::length(body.AngularVelocity()), 0.05f) << "at rest";
    }
}

TEST(CatActions, TheCatsSoundsAreReadBeforeItFirstMeowsOrSwipes) {
    // Read at its first use, a sound comes off the disk in the middle of a frame: a hitch just as the
    // player presses the button.
    HouseLevel h(kFishLevel);
    auto* audio = h.world.Service<engine::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    auto& meow = h.Get<game::CatMeow>("Characters/Cat");
    auto& swipe = h.Get<game::CatPawSwipe>("Characters/Cat");
    const size_t before = audio->ClipCount();
    for (int i = 0; i < 6; ++i) {
        PressKey(h, engine::KeyCode::M);
        PressKey(h, engine::KeyCode::E);
        h.Seconds(1.5);
    }
    ASSERT_GE(meow.Meows(), 4) << "every meow should have had its turn";
    ASSERT_GE(swipe.Swipes(), 4);
    EXPECT_EQ(audio->ClipCount(), before) << "a sound was read only when it was first played";
}
