// The pet variant (puppy prefab) on the test floor: speed band, slope projection, jump probes, no upright correction.
#include "game/core/GameManager.h"
#include "tests/game/character/CharacterTestWorld.h"

using namespace character_test;
using engine::Input;
using engine::Mathf::kDeg2Rad;

namespace {

// The test floor with the cat put away and a puppy in its place.
struct PuppyFloor : TestFloor {
    engine::GameObject* puppy = nullptr;
    explicit PuppyFloor(const glm::vec3& at = {10.0f, 0.0f, -12.0f}, float yaw = 0.0f) {
        // The cat would answer the same stick and buttons, so it is switched off and only the
        // puppy moves.
        Cat().SetActive(false);
        puppy = &Spawn("Puppy", at, yaw);
    }
    // Takes the place of TestFloor's function of the same name, so that t.Locomotion() means the
    // puppy's component here. The result is dereferenced unchecked: the "Puppy" prefab must carry
    // the component, as it must for the reader below.
    game::PetGroundMechanics& Locomotion() const { return *puppy->GetComponent<game::PetGroundMechanics>(); }
    game::PetControllerInputManager& Reader() const { return *puppy->GetComponent<game::PetControllerInputManager>(); }
};

// The unnamed namespace keeps this function local to the file, so the same helper in another test
// file does not clash with it when linking.
float RampSurfaceY(float z) { return (z - 1.0f) * std::tan(kRampDegrees * kDeg2Rad); }

} // namespace

// Speed is 5 x forward amount, halved while that amount is at most 0.8. Stick 0.8 gives 0.8 x 5 x
// 0.5 = 2, and 0.81 jumps to 0.81 x 5 = 4.05, so the cases sit on both sides of the edge.
TEST(PetLocomotion, SpeedBandIsHalfSpeedUpToForward08) {
    struct Case {
        float stick;  // run mode: the forward amount
        float speed;  // Speed 5: x 0.5 at or below 0.8
    };
    for (const Case& c : {Case{0.8f, 2.0f}, Case{0.81f, 4.05f}, Case{1.0f, 5.0f}, Case{0.5f, 1.25f}}) {
        PuppyFloor t;
        t.Frames(10);
        t.Press(Input::RunButton);
        t.v = c.stick;
        t.Seconds(2.0);
        // Damping only approaches the request; pin the parameter on it so that 0.8 is exactly the band's edge
        // (damping towards the value it already has leaves it there).
        engine::Animator& anim = t.Anim(*t.puppy);
        anim.SetFloat("Forward", c.stick);
        t.Frame();
        // Equality must be exact: a value a hair above 0.8 would leave the halved band and double
        // the speed from 2 to 4.
        ASSERT_EQ(anim.GetFloat("Forward"), c.stick);
        const float z = t.puppy->GetNode().Position().z;
        t.Seconds(1.0);
        // The distance covered in one second is the speed itself, so no division is needed.
        EXPECT_NEAR(t.puppy->GetNode().Position().z - z, c.speed, 0.01f) << "stick " << c.stick;
        EXPECT_TRUE(t.Locomotion().m_IsGrounded);
    }
}

// The expected amounts are worked out here from the reader's request and the probed normal, then
// compared with what the locomotion stored.
TEST(PetLocomotion, RequestOnTheRampIsFlattenedAgainstTheFrontProbesNormal) {
    struct Case {
        const char* name;
        float h, v;
    };
    const float z = 2.4f;
    const glm::vec3 rampNormal(0.0f, std::cos(kRampDegrees * kDeg2Rad), -std::sin(kRampDegrees * kDeg2Rad));
    for (const Case& c : {Case{"up the ramp", 0.0f, 1.0f}, Case{"across and up", 0.6f, 0.8f}}) {
        PuppyFloor t({-5.0f, RampSurfaceY(z), z});
        game::PetGroundMechanics& pet = t.Locomotion();
        t.Frames(20);
        ASSERT_TRUE(pet.m_IsGrounded);
        const glm::vec3 n = pet.m_GroundNormal;
        ASSERT_NEAR(glm::dot(n, rampNormal), 1.0f, 1e-4f);
        // A level body is also what lets the request below be used in world and local space alike.
        ASSERT_NEAR(t.puppy->GetNode().Forward().y, 0.0f, 1e-5f) << "the pet's body does not pitch to the slope";
        t.h = c.h;
        t.v = c.v;
        t.Frame();
        const glm::vec3 request = t.Reader().m_Move;  // world = local: the pet faces +z, level
        // Subtracting the part along the normal leaves the part lying in the slope. For a request
        // straight ahead, z shrinks by the squared cosine of the slope angle.
        const glm::vec3 flat = request - n * glm::dot(request, n);
        EXPECT_NEAR(pet.m_ForwardAmount, flat.z, 1e-4f) << c.name;
        // The ramp's normal has no x part, so flattening shortens only z. The diagonal request
        // therefore turns a little more sharply than it would on flat ground.
        EXPECT_NEAR(pet.m_TurnAmount, std::atan2(flat.x, flat.z), 1e-4f) << c.name;
        if (c.v > 0.0f) {
            EXPECT_LT(pet.m_ForwardAmount, request.z - 0.01f) << c.name << ": less than on flat ground";
        }
    }
}

TEST(PetLocomotion, JumpUsesThePlayerLocomotionsProbeLengths) {
    PuppyFloor t;
    t.Frames(20);
    game::PetGroundMechanics& pet = t.Locomotion();
    engine::Animator& anim = t.Anim(*t.puppy);
    t.Press(Input::JumpButton);
    EXPECT_FALSE(pet.m_IsGrounded);
    EXPECT_FLOAT_EQ(pet.m_GroundCheckDistance + pet.m_GroundCheckDistanceOffset, 0.0f) << "take-off: zero length";
    bool rose = false, fell = false;
    for (int i = 0; i < 200; ++i) {
        t.Frame();
        if (pet.m_IsGrounded) break;
        const float vy = t.Body(*t.puppy).Velocity().y;
        if (vy >= 0.0f) {
            rose = true;
            EXPECT_FLOAT_EQ(pet.m_GroundCheckDistance, 0.01f);
            EXPECT_FLOAT_EQ(pet.m_GroundCheckDistanceOffset, 0.01f);
        } else {
            fell = true;
            EXPECT_FLOAT_EQ(pet.m_GroundCheckDistance, 0.2f);
            EXPECT_FLOAT_EQ(pet.m_GroundCheckDistanceOffset, 0.1f);
        }
        const float jumpHeight = anim.GetFloat("JumpHeight");
        EXPECT_LE(std::abs(jumpHeight), 1.0f) << "the direction's vertical part, not the speed";
    }
    // Both phases must have occurred, or the probe lengths of one would have gone unchecked.
    EXPECT_TRUE(rose && fell);
    ASSERT_TRUE(pet.m_IsGrounded) << "landed";
    // The cat's landing frame sets this speed to zero, so the two locomotions must not be expected
    // to agree here.
    EXPECT_LT(t.Body(*t.puppy).Velocity().y, -1.0f) << "the pet's root-motion step keeps the vertical speed (the height lock ends it)";
    t.Seconds(0.5);
    EXPECT_NEAR(t.puppy->GetNode().Position().y, 0.0f, 1e-3f) << "glided onto the floor";
    EXPECT_NEAR(anim.GetFloat("JumpHeight"), 0.0f, 0.02f) << "damped back to 0 on the ground";
}

TEST(PetLocomotion, InTheAirThePetKeepsItsTiltWhereTheCatIsStraightened) {
    TestFloor t;
    engine::GameObject& puppy = t.Spawn("Puppy", {3.0f, 0.0f, -6.0f});
    t.Frames(20);
    t.Press(Input::JumpButton);  // both take off: the stick and buttons drive both readers
    // These frames carry both animals clear of the floor before they are tilted.
    t.Frames(3);
    const glm::quat tilt = engine::Mathf::Euler(0.0f, 0.0f, 25.0f);
    t.Cat().GetNode().SetRotation(tilt);
    puppy.GetNode().SetRotation(tilt);
    t.Frames(3);
    // Both must still be in the air, since the difference in straightening is only claimed for the
    // flight.
    ASSERT_FALSE(t.Locomotion().m_IsGrounded);
    ASSERT_FALSE(puppy.GetComponent<game::PetGroundMechanics>()->m_IsGrounded);
    EXPECT_NEAR(engine::Mathf::Angle(puppy.GetNode().Rotation(), tilt), 0.0f, 0.01f) << "nothing straightens the pet";
    EXPECT_NEAR(t.Cat().GetNode().Up().y, 1.0f, 1e-4f) << "the cat is set upright in the air";
}

TEST(PetLocomotion, TheGameManagersControlSwitchLeavesThePetReaderAlone) {
    TestFloor t;
    engine::GameObject& puppy = t.Spawn("Puppy", {3.0f, 0.0f, -6.0f});
    t.Frame();
    game::GameManager* manager = game::GameManager::Instance();
    ASSERT_TRUE(manager);
    manager->SetControlls(false);
    manager->ChangeCharacter(0);
    // Choosing a character turns its reader on again, so control has to be switched off a second
    // time for the check below to hold.
    manager->SetControlls(false);
    EXPECT_FALSE(t.Reader().CanControl);
    EXPECT_TRUE(puppy.GetComponent<game::PetControllerInputManager>()->CanControl);
    t.v = 1.0f;
    const float z = puppy.GetNode().Position().z;
    t.Seconds(1.0);
    // The distance asked for is small because the damped forward amount needs part of the second
    // to build up.
    EXPECT_GT(puppy.GetNode().Position().z, z + 0.4f) << "still driven by the stick";
}
