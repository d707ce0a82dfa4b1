// The people of the house as the player meets them: the whole game session on the real content,
// a close shot of each person doing their default action, first with the cat away and then with the
// cat in front of them, when their head turns to it. Each shot is saved for a person to look at.
#include "app/GameSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/ik/LookAtIK.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/core/GameManager.h"
#include "game/progression/SavedProgress.h"
#include "game/scripting/HumanoidBehavior.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawnSession.h"
#include <fstream>
#include <optional>
#include <set>
#include <unistd.h>

using namespace render_test;

namespace {

namespace fs = std::filesystem;

struct Person {
    const char* name;
    const char* action;   // what they do when the house loads
    glm::vec3 cat;        // a place in front of them, within reach of their notice
    glm::vec3 camera;     // where the close shot is taken from
};

// Positions from BabyHouseScene.md: mum at the hob, dad in the armchair, the child on the play rug,
// the baby in the crib.
const Person kPeople[] = {
    {"Mum", "Cooking", {4.0f, 0.0f, 6.3f}, {4.0f, 1.75f, 5.45f}},
    {"Dad", "Reading", {-4.0f, 0.0f, 5.0f}, {-4.5f, 1.45f, 4.6f}},
    {"Child", "Playing", {-2.2f, 2.9f, 6.1f}, {-1.7f, 3.75f, 7.3f}},
    {"Baby", "Sleeping", {-2.2f, 2.9f, 3.0f}, {-2.75f, 4.25f, 2.85f}},
};

size_t DistinctColours(const Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | (image.rgba[i + 1] << 8) | (image.rgba[i + 2] << 16));
    return colours.size();
}

class PeopleRender : public ::testing::Test {
protected:
    engine::Window* window = nullptr;
    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<engine::RenderSystem> render;

    void SetUp() override {
        std::string why;
        window = SharedWindow(why);
        if (!window) GTEST_SKIP() << "no OpenGL context can be made here (" << why << ")";
        dataDir = testing_support::FreshDataDir("people-render");
        testing_support::SaveLevelReached(dataDir, 6);
        session = std::make_unique<app::GameSession>(testing_support::DrawnSessionSettings(dataDir, window->DrawableSize()));
        render = std::make_unique<engine::RenderSystem>(session->World(), *window);
        ASSERT_TRUE(render->IsReady()) << render->Error();
        ASSERT_TRUE(session->LoadBase());
        engine::Scene* scene = session->Scenes().LoadScene("BabyHouseScene");
        ASSERT_NE(scene, nullptr);
        session->World().SetActiveScene(*scene);
    }
    void TearDown() override {
        if (session) session->World().DestroyAllScenes();
        render.reset();
        session.reset();
        std::error_code ec;
        if (!dataDir.empty()) fs::remove_all(dataDir, ec);
        if (window) window->PumpEvents();
    }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            session->Input().BeginFrame();
            window->PumpEvents();
            session->Frame(kFrame);
            window->Present();
        }
    }
    engine::Node& Cat() {
        engine::GameObject* cat = session->World().Find("Characters/Cat");
        EXPECT_NE(cat, nullptr);
        return cat->GetNode();
    }
    void PutCat(const glm::vec3& at, const glm::vec3& facing) {
        Cat().SetPositionAndRotation(at, engine::Mathf::LookRotation(facing));
    }
    bool Shoot(const std::string& name, Image& image) {
        session->Input().BeginFrame();
        window->PumpEvents();
        session->Frame(kFrame);
        std::string why;
        const bool saved = window->SaveScreenshot(ArtifactDir() / (name + ".png"), why);
        const bool read = Grab(*window, image);
        window->Present();
        return saved && read;
    }
};

// How far, in degrees, the person's head looks away from the cat.
float HeadOffCat(engine::LookAtIK& look, const glm::vec3& cat) {
    engine::Node* head = look.Head();
    return head ? engine::Mathf::Angle(head->Rotation() * look.headForward, cat + glm::vec3(0, 0.2f, 0) - head->Position()) : 180.0f;
}

} // namespace

TEST_F(PeopleRender, EachPersonDoesTheirActionAndTurnsTheirHeadToTheCatNearby) {
    engine::World& world = session->World();
    engine::GameObject& camObject = world.ActiveScene().CreateObject("PeopleShotCamera");
    auto& cam = camObject.AddComponent<engine::VirtualCamera>();
    cam.Priority = 100;
    cam.AimDamping = 0.0f;
    cam.FieldOfView = 45.0f;
    Steps(30);
    // The people, not the heads-up display, are what these shots are for.
    if (engine::GameObject* hud = world.Find("HUD")) hud->SetActive(false);

    for (const Person& p : kPeople) {
        SCOPED_TRACE(p.name);
        engine::GameObject* person = world.Find(std::string("People/") + p.name);
        ASSERT_NE(person, nullptr);
        auto* behaviour = person->GetComponent<game::HumanoidBehavior>();
        auto* look = person->GetComponent<engine::LookAtIK>();
        engine::GameObject* target = world.Find(std::string("People/") + p.name + "/CameraTarget");
        ASSERT_TRUE(behaviour && look && target);
        EXPECT_EQ(behaviour->ActionPerforming, p.action);

        camObject.GetNode().SetPosition(p.camera);
        cam.LookAt = &target->GetNode();
        // The cat far off: the person's head follows the action alone.
        PutCat({0.45f, 0.0f, -1.0f}, {0, 0, 1});
        Steps(90);
        Image away;
        ASSERT_TRUE(Shoot(std::string("person-") + p.name + "-alone", away));
        EXPECT_GT(DistinctColours(away), 200u);
        EXPECT_FLOAT_EQ(look->Weight(), 0.0f);
        const float offAlone = HeadOffCat(*look, p.cat);

        // The cat comes up in front: within a second the head has turned to it.
        PutCat(p.cat, person->GetNode().Position() - p.cat);
        Steps(75);
        Image near;
        ASSERT_TRUE(Shoot(std::string("person-") + p.name + "-sees-cat", near));
        EXPECT_FLOAT_EQ(look->Weight(), 1.0f);
        const float offNear = HeadOffCat(*look, p.cat);
        EXPECT_LT(offNear, 30.0f) << "the head does not face the cat (it faced it by " << offAlone << " degrees alone)";
        EXPECT_LE(offNear, offAlone) << "the head turned away from the cat";
    }
}

// Level 6 from the playing camera: the cat stands in front of dad, his meter shows over the room and
// fills. Saved as level6-seen.png.
TEST_F(PeopleRender, DadsMeterShowsOverTheLivingRoomWhileHeSeesTheCat) {
    engine::World& world = session->World();
    Steps(30);
    const std::optional<glm::vec2> go = session->Ui().ScreenCentreOf("HUD/InfoPanel/Box/Buttons/GoBtn");
    ASSERT_TRUE(go.has_value()) << "the level's briefing is up";
    session->Input().BeginFrame();
    session->Input().TouchDown(0, *go);
    session->Frame(kFrame);
    session->Input().BeginFrame();
    session->Input().TouchUp(0);
    session->Frame(kFrame);
    // The opening shot of the room, then dad starts watching; the cat walks into the middle of the room.
    Steps(6 * 60);
    PutCat({-3.8f, 0.0f, 3.9f}, {0, 0, 1});
    Steps(3 * 60);
    engine::GameObject* meter = world.Find("Activities/SneakyTreat/MeterCanvas/Meter");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->ActiveInHierarchy()) << "dad sees the cat: the meter shows";
    auto* fill = world.Find("Activities/SneakyTreat/MeterCanvas/Meter/Fill")->GetComponent<engine::Image>();
    EXPECT_NEAR(fill->FillAmount(), 0.3f, 0.05f) << "three seconds in his view";
    Image image;
    ASSERT_TRUE(Shoot("level6-seen", image));
    EXPECT_GT(DistinctColours(image), 300u);
}
