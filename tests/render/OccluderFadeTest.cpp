// What stands between the camera and the character it watches fades out of the way and back, through
// the real physics queries and the real renderer: a wall between them, a row of posts walked along,
// and the table the character stands on.
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/OccluderFade.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include <cmath>
#include <string>
#include <vector>

using namespace render_test;
using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;

namespace {

const Color kCatColour{0.9f, 0.15f, 0.1f, 1.0f};
const Color kWallColour{0.15f, 0.3f, 0.85f, 1.0f};
const Color kSky{0.7f, 0.85f, 0.95f, 1.0f};
const glm::vec3 kCameraOffset{0.0f, 0.9f, -3.0f}; // from the cat, in world axes

class OccluderFadeRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_Physics = std::make_unique<engine::PhysicsWorld>(*m_World);
        m_Vcams = std::make_unique<engine::VirtualCameraSystem>(*m_World);

        GameObject& sun = MakeObject("Sun", {0.0f, 10.0f, 0.0f});
        sun.GetNode().SetForward({0.3f, -1.0f, 0.4f});
        sun.AddComponent<engine::Light>();
        sun.SetActive(true);
        Box("Floor", {0.0f, -0.05f, 0.0f}, {20.0f, 0.1f, 20.0f}, {0.8f, 0.8f, 0.75f, 1.0f}, "Ground");

        // The cat: a red body with a collider of its own (on a layer that fades, to show it never
        // does), and its head, the point the shot aims at.
        m_Cat = &MakeObject("Cat", {0.0f, 0.0f, 0.0f});
        m_Cat->SetActive(true);
        m_Body = &Box("Body", {0.0f, 0.2f, 0.0f}, {0.3f, 0.4f, 0.5f}, kCatColour, "Props");
        m_Body->GetNode().SetParent(&m_Cat->GetNode());
        m_Tail = &Box("Tail", {0.0f, 0.3f, -0.4f}, {0.1f, 0.3f, 0.2f}, kCatColour, "Props");
        m_Tail->GetNode().SetParent(&m_Cat->GetNode());
        m_Head = &MakeObject("Head", {0.0f, 0.3f, 0.1f});
        m_Head->GetNode().SetParent(&m_Cat->GetNode());
        m_Head->SetActive(true);

        GameObject& camera = MakeObject("Camera", kCameraOffset);
        camera.SetTag("MainCamera");
        camera.AddComponent<engine::Camera>().backgroundColor = kSky;
        camera.AddComponent<engine::CameraBrain>();
        m_Fade = &camera.AddComponent<engine::OccluderFade>();
        for (const char* layer : {"Default", "Props"}) m_Fade->Layers.value |= 1u << engine::Layers::NameToLayer(layer);
        camera.SetActive(true);

        GameObject& shot = MakeObject("Shot", kCameraOffset);
        auto& vcam = shot.AddComponent<engine::VirtualCamera>();
        m_Shot = &vcam;
        vcam.Follow = &m_Cat->GetNode();
        vcam.LookAt = &m_Head->GetNode();
        vcam.FollowOffset = kCameraOffset;
        vcam.Binding = engine::CameraBinding::WorldSpace;
        vcam.PositionDamping = 0.0f;
        vcam.AimDamping = 0.0f;
        shot.SetActive(true);
    }

    void TearDown() override {
        m_Vcams.reset();
        m_Physics.reset();
        RenderTest::TearDown();
    }

    GameObject& Box(const std::string& name, const glm::vec3& at, const glm::vec3& size, const Color& colour,
                    const char* layer) {
        GameObject& box = MakeObject(name, at);
        box.GetNode().SetLocalScale(size);
        box.SetLayer(engine::Layers::NameToLayer(layer));
        auto& r = box.AddComponent<MeshRenderer>();
        r.mesh = "Cube";
        r.color = colour;
        box.AddComponent<engine::BoxCollider>();
        box.SetActive(true);
        return box;
    }

    static float FadeOf(const GameObject& object) { return object.GetComponent<MeshRenderer>()->Fade(); }

    void Step(double seconds) {
        Image image;
        for (int f = 0; f < static_cast<int>(seconds / kFrame + 0.5); ++f) DrawFrame(image);
    }

    std::unique_ptr<engine::PhysicsWorld> m_Physics;
    std::unique_ptr<engine::VirtualCameraSystem> m_Vcams;
    GameObject* m_Cat = nullptr;
    GameObject* m_Body = nullptr;
    GameObject* m_Tail = nullptr;
    engine::VirtualCamera* m_Shot = nullptr;
    GameObject* m_Head = nullptr;
    engine::OccluderFade* m_Fade = nullptr;
};

// The cat's red share of the pixel at the middle of the picture, where the wall stands in front of it.
float RedOverBlue(const Image& image) {
    const glm::ivec4 c = image.At(kWidth / 2, kHeight / 2);
    return static_cast<float>(c.r) / static_cast<float>(std::max(c.b, 1));
}

TEST_F(OccluderFadeRender, AWallBetweenCameraAndCatFadesSmoothlyAndComesBackWhenTheCatWalksClear) {
    GameObject& wall = Box("Wall", {0.0f, 0.6f, -1.5f}, {2.0f, 1.2f, 0.1f}, kWallColour, "Default");
    Image before;
    DrawFrame(before);
    // The first frame still shows the wall as it is: the cat is hidden behind blue.
    EXPECT_LT(RedOverBlue(before), 0.5f) << glm::to_string(before.At(kWidth / 2, kHeight / 2));

    std::vector<float> fades;
    Image image;
    for (int f = 0; f < 30; ++f) {
        DrawFrame(image);
        fades.push_back(FadeOf(wall));
    }
    EXPECT_NEAR(fades.back(), m_Fade->FadedAlpha, 1e-4f);
    int between = 0;
    for (size_t i = 1; i < fades.size(); ++i) {
        EXPECT_LE(fades[i], fades[i - 1] + 1e-6f) << "frame " << i << ": the fade went back while the wall was in the way";
        EXPECT_LT(fades[i - 1] - fades[i], 0.12f) << "frame " << i << ": the wall snapped, it did not fade";
        between += fades[i] < 0.99f && fades[i] > m_Fade->FadedAlpha + 0.01f;
    }
    EXPECT_GE(between, 6) << "the fade took too few frames to look smooth";
    // Drawn: the cat shows through the wall, the wall still tints it.
    const glm::ivec4 through = image.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(RedOverBlue(image), 1.2f) << glm::to_string(through);
    EXPECT_GT(through.b, 60) << "the faded wall should still show: " << glm::to_string(through);
    EXPECT_EQ(FadeOf(*m_Body), 1.0f) << "the cat itself never fades";
    EXPECT_EQ(FadeOf(*m_Tail), 1.0f) << "the cat itself never fades";

    // The cat walks well to the side; the camera follows and the wall, now beside the view, returns.
    for (int f = 1; f <= 80; ++f) {
        m_Cat->GetNode().SetPosition({0.02f * static_cast<float>(f), 0.0f, 0.0f});
        DrawFrame(image);
    }
    Step(m_Fade->HoldTime + m_Fade->FadeInTime + 0.1);
    EXPECT_EQ(FadeOf(wall), 1.0f);
    EXPECT_EQ(m_Fade->FadedCount(), 0);
    // Its left end is in the picture again, as opaque as it was designed.
    DrawFrame(image);
    const glm::ivec3 wallRgb(glm::round(glm::vec3(kWallColour.r, kWallColour.g, kWallColour.b) * 255.0f));
    const int opaqueWall = image.Count(0, 0, kWidth / 3, kHeight, [&](const glm::ivec4& c) {
        return c.b > 2 * c.r && c.b > 120 && std::abs(c.g - c.b * wallRgb.g / wallRgb.b) < 60;
    });
    EXPECT_GT(opaqueWall, 1000) << "the wall should show again, opaque, on the left of the picture";
}

TEST_F(OccluderFadeRender, WalkingAlongALowWallThatTheViewGrazesFadesItOnceWithoutFlicker) {
    // A wall as high as the view of the cat's body where it crosses it: the cat's step bobs it (and
    // the camera with it) 3 cm up and down three times a second, so the ray to its body slips over
    // the top every other moment. Held for a moment, the wall fades once and stays faded for the
    // whole walk; without the hold the same walk makes it blink.
    struct Case {
        float hold;
        bool flickers;
    };
    for (const Case c : {Case{0.25f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE("hold " + std::to_string(c.hold));
        m_Fade->HoldTime = c.hold;
        GameObject& wall = Box("LowWall", {0.0f, 0.225f, -1.2f}, {6.0f, 0.45f, 0.1f}, kWallColour, "Default");
        float last = 1.0f, faintest = 1.0f;
        bool falling = false;
        int fadeOuts = 0;
        for (int f = 0; f < 150; ++f) {
            const float t = static_cast<float>(f) * static_cast<float>(kFrame);
            m_Cat->GetNode().SetPosition({-1.5f + 1.2f * t, 0.03f * std::sin(6.2831853f * 3.0f * t), 0.0f});
            Image image;
            DrawFrame(image);
            const float now = FadeOf(wall);
            if (now < last - 1e-6f && !falling) ++fadeOuts;
            if (now < last - 1e-6f) falling = true;
            else if (now > last + 1e-6f) falling = false;
            if (f >= 30) faintest = std::min(faintest, now);
            last = now;
        }
        EXPECT_LT(faintest, 0.99f) << "the walk never put the wall in the way";
        if (c.flickers)
            EXPECT_GT(fadeOuts, 2) << "without the hold the walk should make the wall blink, or it tests nothing";
        else
            EXPECT_EQ(fadeOuts, 1) << "the wall faded out, came back and faded again during one walk";
        m_World->Destroy(&wall);
        Step(m_Fade->HoldTime + m_Fade->FadeInTime + 0.1);
    }
}

TEST_F(OccluderFadeRender, TheTableTheCatStandsOnAndTheCatStayWhileABoxInTheWayFades) {
    // The cat on a table, the camera just above the floor: the ray to its body passes through the top
    // of the table it stands on, the ray to its head through its tail.
    GameObject& table = Box("Table", {0.0f, 0.25f, -0.4f}, {1.2f, 0.5f, 1.6f}, {0.55f, 0.4f, 0.3f, 1.0f}, "Props");
    m_Cat->GetNode().SetPosition({0.0f, 0.5f, 0.0f});
    m_Shot->FollowOffset = {0.0f, -0.3f, -3.0f};
    GameObject& box = Box("Box", {0.0f, 0.4f, -2.0f}, {0.5f, 0.5f, 0.3f}, {0.3f, 0.7f, 0.3f, 1.0f}, "Props");
    Step(0.5);
    EXPECT_LT(FadeOf(box), 0.5f) << "the box between camera and cat should fade";
    EXPECT_EQ(FadeOf(table), 1.0f) << "the table the cat stands on must not fade";
    EXPECT_EQ(FadeOf(*m_Body), 1.0f) << "the cat itself must not fade";
    EXPECT_EQ(FadeOf(*m_Tail), 1.0f) << "the cat itself must not fade";
    // The same table, the cat now on the floor beyond it and the table in the way: then it does fade.
    m_Shot->FollowOffset = kCameraOffset;
    m_Cat->GetNode().SetPosition({0.0f, 0.0f, 1.2f});
    m_World->Destroy(&box);
    Step(0.5);
    EXPECT_LT(FadeOf(table), 0.5f) << "a table between camera and cat fades like anything else";
}

TEST_F(OccluderFadeRender, ACameraPulledInCloseFadesTheCatAndItComesBackAsTheCameraBacksOut) {
    // The cat's body is 0.15 m above it; NearDistance 1 m: opaque beyond 1 m, NearAlpha from 0.5 m in.
    m_Fade->NearDistance = 1.0f;
    m_Fade->NearAlpha = 0.25f;
    struct Case {
        glm::vec3 offset;
        float body; // the fade the cat's renderers show
    };
    const Case cases[] = {
        {kCameraOffset, 1.0f},                  // the usual 3 m behind: the cat as it is
        {{0.0f, 0.15f, -0.75f}, 0.625f},        // half way in: half faded
        {{0.0f, 0.15f, -0.4f}, 0.25f},          // closer than half the distance: at NearAlpha
        {kCameraOffset, 1.0f},                  // backed out again
    };
    for (const Case& c : cases) {
        m_Shot->FollowOffset = c.offset;
        Step(0.1);
        SCOPED_TRACE(glm::to_string(c.offset));
        EXPECT_NEAR(FadeOf(*m_Body), c.body, 0.01f);
        EXPECT_NEAR(FadeOf(*m_Tail), c.body, 0.01f);
    }
    // Without a near distance the cat never fades, however close.
    m_Fade->NearDistance = 0.0f;
    m_Shot->FollowOffset = {0.0f, 0.15f, -0.3f};
    Step(0.1);
    EXPECT_EQ(FadeOf(*m_Body), 1.0f);
    // Switched off, whatever it faded shows as designed.
    m_Fade->NearDistance = 1.0f;
    Step(0.1);
    EXPECT_LT(FadeOf(*m_Body), 0.5f);
    m_Fade->GetGameObject().SetActive(false);
    EXPECT_EQ(FadeOf(*m_Body), 1.0f);
}

TEST_F(OccluderFadeRender, AFadedCharacterShowsOnlyItsNearestSurfaceNotWhatIsInsideIt) {
    // A green heart inside the faded body: a see-through coat must not show it (blending every part
    // of a character over the others shows its insides and where its parts overlap).
    GameObject& heart = Box("Heart", {0.0f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.9f, 0.1f, 1.0f}, "Props");
    heart.GetNode().SetParent(&m_Cat->GetNode());
    auto centre = [&] {
        for (GameObject* part : {m_Body, m_Tail, &heart}) part->GetComponent<MeshRenderer>()->SetFade(0.5f);
        Image image;
        DrawFrame(image);
        return image.At(kWidth / 2, kHeight / 2 - kHeight / 40);
    };
    const glm::ivec4 withHeart = centre();
    heart.SetActive(false);
    const glm::ivec4 without = centre();
    EXPECT_NEAR(withHeart.g, without.g, 3) << glm::to_string(withHeart) << " against " << glm::to_string(without);
    EXPECT_NEAR(withHeart.r, without.r, 3);
    // Still see-through: half the floor behind mixes into the half-faded red.
    EXPECT_GT(without.g, 60) << glm::to_string(without);
    EXPECT_GT(without.r, without.g + 40) << glm::to_string(without);
}

TEST_F(OccluderFadeRender, FadingOutAndBackAllocatesNothingOnceWarm) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
    Box("Wall", {0.0f, 0.6f, -1.5f}, {2.0f, 1.2f, 0.1f}, kWallColour, "Default");
    // The cat stands behind the wall, walks clear until the wall is back, and returns behind it.
    auto walk = [&] {
        for (int f = 0; f < 150; ++f) {
            const float x = f < 40 ? 0.0f : f < 60 ? 0.08f * static_cast<float>(f - 40) : f < 120 ? 1.6f : 0.0f;
            m_Cat->GetNode().SetPosition({x, 0.0f, 0.0f});
            m_World->Frame(kFrame);
            m_Window->Present();
        }
    };
    walk(); // the first time round every list grows to its working size
    long allocations = 0;
    {
        testing_support::CountAllocations count;
        walk();
        // The GL driver mallocs inside its calls; what counts here is what our code asks for.
        allocations = count.NewCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(m_Fade->FadedCount(), 1) << "the walk should end with the wall faded again";
}

} // namespace
