// The house as the player sees it: the whole game session (every system, the real content) drawn
// into the shared window, from the playing camera and from a focus shot in the kitchen.
#include "app/GameSession.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraFocus.h"
#include "game/progression/SavedProgress.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawnSession.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <unistd.h>

using namespace render_test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPauseButton = "HUD/Indicators/PauseBtn";
constexpr const char* kJoystickKnob = "HUD/Controls/JoystickPad/Knob";
constexpr const char* kInfoGoButton = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kSkipButton = "StoryUI/SkipBtn";

// Screenshots stay next to the programs (or where PURRVALE_RENDER_ARTIFACTS says) so a failed run
// can be looked at.
fs::path ShotDir() {
    const char* dir = std::getenv("PURRVALE_RENDER_ARTIFACTS");
    fs::path path = dir && *dir ? fs::path(dir) : fs::path(PURRVALE_BINARY).parent_path() / "render-artifacts";
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

glm::ivec3 Rgb(const engine::Color& c) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// What a HUD widget was when its frame was taken: where the layout put it and its own colour.
struct Widget {
    engine::Rect rect;
    glm::ivec3 colour{0};
    float alpha = 0.0f; // the image's own alpha times its groups'
};

struct Shot {
    Image image;
    Widget pause, knob;
    engine::RenderStats stats;
};

// Pixels inside the widget's rectangle, shrunk by `inset` pixels on each side, within `tolerance`
// of its colour, as a fraction of the pixels looked at.
float ShareOfColour(const Image& image, const Widget& w, int inset, int tolerance) {
    const int x0 = static_cast<int>(std::ceil(w.rect.Left())) + inset, x1 = static_cast<int>(w.rect.Right()) - inset;
    const int y0 = static_cast<int>(std::ceil(w.rect.Bottom())) + inset, y1 = static_cast<int>(w.rect.Top()) - inset;
    const int total = std::max(0, x1 - x0) * std::max(0, y1 - y0);
    if (total == 0) return 0.0f;
    const glm::ivec4 want(w.colour, 255);
    return static_cast<float>(image.Count(x0, y0, x1, y1, [&](const glm::ivec4& c) { return ColourDistance(c, want) <= tolerance; })) /
           static_cast<float>(total);
}

size_t DistinctColours(const Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | (image.rgba[i + 1] << 8) | (image.rgba[i + 2] << 16));
    return colours.size();
}

float BrightnessDeviation(const Image& image) {
    double sum = 0.0, squares = 0.0;
    const double n = static_cast<double>(image.width) * image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double b = Brightness(image.At(x, y));
            sum += b;
            squares += b * b;
        }
    const double mean = sum / n;
    return static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)));
}

// Mean over all pixels of the largest channel difference.
float MeanDifference(const Image& a, const Image& b) {
    double total = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) total += ColourDistance(a.At(x, y), b.At(x, y));
    return static_cast<float>(total / (static_cast<double>(a.width) * a.height));
}

// One session for the whole suite: loading the house is the slow part, and the focus shot follows
// the playing frames as it would in the game.
struct House {
    engine::Window* window = nullptr;
    std::string skipWhy;
    std::string error;
    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<engine::RenderSystem> render;
    std::optional<Shot> playing, focus;
    engine::VirtualCamera* focusCamera = nullptr;
    engine::CameraBrain* brain = nullptr;

    // `touch` plays the device's part: it runs after the input's new frame begins, as events do.
    void Step(const std::function<void(engine::Input&)>& touch = {}) {
        session->Input().BeginFrame();
        window->PumpEvents();
        if (touch) touch(session->Input());
        session->Frame(kFrame);
    }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            window->Present();
        }
    }

    Widget Measure(const char* path) {
        Widget w;
        engine::GameObject* object = session->World().Find(path);
        if (!object || !object->ActiveInHierarchy()) return w;
        if (auto* rect = object->GetComponent<engine::UiRect>()) w.rect = rect->ScreenRect();
        if (auto* graphic = object->GetComponent<engine::Graphic>()) {
            w.colour = Rgb(graphic->color);
            w.alpha = graphic->color.a;
        }
        for (engine::Node* n = &object->GetNode(); n; n = n->Parent())
            if (auto* group = n->GetGameObject().GetComponent<engine::CanvasGroup>()) w.alpha *= group->alpha;
        return w;
    }

    // Runs a frame, reads it before presenting and saves it as `name`.png.
    bool Take(const char* name, Shot& shot) {
        Step();
        shot.pause = Measure(kPauseButton);
        shot.knob = Measure(kJoystickKnob);
        shot.stats = render->Stats();
        std::string why;
        const fs::path file = ShotDir() / (std::string(name) + ".png");
        if (!window->SaveScreenshot(file, why)) {
            error = "screenshot " + file.string() + ": " + why;
            return false;
        }
        const bool read = Grab(*window, shot.image);
        window->Present();
        if (!read) error = "cannot read the back buffer";
        return read;
    }

    void Build() {
        window = SharedWindow(skipWhy);
        if (!window) return;
        dataDir = testing_support::FreshDataDir("house-render");
        // Level 1 unlocked and played, the first-time guide already seen: the briefing shows the
        // level's info panel instead of the guide.
        testing_support::SaveLevelReached(dataDir, 1);
        session = std::make_unique<app::GameSession>(testing_support::DrawnSessionSettings(dataDir, window->DrawableSize()));
        render = std::make_unique<engine::RenderSystem>(session->World(), *window);
        if (!render->IsReady()) {
            error = "renderer: " + render->Error();
            return;
        }
        if (!session->LoadBase()) {
            error = "the base scene does not load";
            return;
        }
        engine::Scene* scene = session->Scenes().LoadScene("BabyHouseScene");
        if (!scene) {
            error = "BabyHouseScene does not load";
            return;
        }
        session->World().SetActiveScene(*scene);
        if (!game::SavedProgress::GuideShown(&session->Prefs())) {
            error = "the seeded preferences were not read";
            return;
        }

        // The briefing opens the info panel after a moment; the player taps Go to start playing.
        Steps(40);
        const std::optional<glm::vec2> go = session->Ui().ScreenCentreOf(kInfoGoButton);
        if (!go) {
            error = std::string("no ") + kInfoGoButton + " on screen after the briefing";
            return;
        }
        Step([&](engine::Input& input) { input.TouchDown(0, *go); });
        window->Present();
        Step([](engine::Input& input) { input.TouchUp(0); });
        window->Present();
        Steps(60);
        if (session->Ui().ScreenCentreOf(kInfoGoButton)) {
            error = "tapping Go did not close the info panel";
            return;
        }
        // Level 1 opens with its breakfast cut-scene: skip it, and let the camera blend back to the cat.
        const std::optional<glm::vec2> skip = session->Ui().ScreenCentreOf(kSkipButton);
        if (!skip) {
            error = std::string("no ") + kSkipButton + " on screen during the opening cut-scene";
            return;
        }
        Step([&](engine::Input& input) { input.TouchDown(0, *skip); });
        window->Present();
        Step([](engine::Input& input) { input.TouchUp(0); });
        window->Present();
        Steps(150);
        playing.emplace();
        if (!Take("house-playing", *playing)) return;

        if (engine::GameObject* camera = session->World().Find("Camera")) brain = camera->GetComponent<engine::CameraBrain>();
        engine::GameObject* bowl = session->World().Find("House/Kitchen/FoodBowl");
        if (!brain || !bowl) {
            error = "the scene has no Camera brain or no kitchen food bowl";
            return;
        }
        // A shot from the kitchen's north-east corner over the food bowl towards the dining table,
        // the other way from the playing camera behind the cat.
        engine::GameObject& camObject = scene->CreateObject("KitchenShotCamera");
        camObject.SetActive(false);
        camObject.GetNode().SetPosition({4.6f, 2.3f, 8.6f});
        focusCamera = &camObject.AddComponent<engine::VirtualCamera>();
        focusCamera->LookAt = &bowl->GetNode();
        focusCamera->AimDamping = 0.0f;
        camObject.SetActive(true);
        engine::GameObject& shotObject = scene->CreateObject("KitchenShot");
        shotObject.SetActive(false);
        auto& shot = shotObject.AddComponent<game::CameraFocus>();
        shot.VirtualCameraFocus = focusCamera;
        shot.FocusTimer = 60.0f; // held for the whole test
        shot.BlendModeStart = {engine::BlendStyle::EaseInOut, 1.0f};
        shotObject.SetActive(true);
        Steps(1); // Start puts the focus camera away until the shot
        shot.Focus();
        // The blend (1 s) and the HUD's controls fading out (1 s), with a margin.
        Steps(90);
        focus.emplace();
        Take("house-focus", *focus);
    }

    void Destroy() {
        // Scenes go while the renderer their components registered with is still there.
        if (session) session->World().DestroyAllScenes();
        render.reset();
        session.reset();
        if (!dataDir.empty()) {
            std::error_code ec;
            fs::remove_all(dataDir, ec);
        }
        if (window) window->PumpEvents();
    }
};

House* g_House = nullptr;

class HouseRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_House = new House;
        g_House->Build();
    }
    static void TearDownTestSuite() {
        g_House->Destroy();
        delete g_House;
        g_House = nullptr;
    }
    void SetUp() override {
        if (!g_House->window) GTEST_SKIP() << "no OpenGL context can be made here (" << g_House->skipWhy << ")";
        ASSERT_TRUE(g_House->error.empty()) << g_House->error;
        ASSERT_TRUE(g_House->playing && g_House->focus);
    }
    const Shot& Playing() const { return *g_House->playing; }
    const Shot& Focus() const { return *g_House->focus; }
};

} // namespace

TEST_F(HouseRender, PlayingFrameIsALitPictureOfTheHouse) {
    const Image& image = Playing().image;
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_GT(DistinctColours(image), 300u) << "flat-shaded, but lit and shadowed: hundreds of shades";
    EXPECT_GT(BrightnessDeviation(image), 20.0f) << "walls, floor, furniture and HUD differ in brightness";
    // Every quarter of the screen has its own content; a half-drawn frame leaves some flat.
    for (int qx = 0; qx < 2; ++qx)
        for (int qy = 0; qy < 2; ++qy) {
            Image quarter;
            quarter.width = kWidth / 2;
            quarter.height = kHeight / 2;
            for (int y = kHeight - 1; y >= 0; --y)
                for (int x = 0; x < kWidth; ++x) {
                    if (x / quarter.width != qx || y / quarter.height != qy) continue;
                    const glm::ivec4 c = image.At(x, y);
                    quarter.rgba.insert(quarter.rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
                }
            EXPECT_GT(DistinctColours(quarter), 100u) << "quarter " << qx << "," << qy;
        }
    const engine::RenderStats& stats = Playing().stats;
    EXPECT_GT(stats.objectsDrawn, 100) << "the rooms around the cat are full of furniture";
    EXPECT_GT(stats.shadowDrawCalls, 0) << "the sun casts shadows";
    EXPECT_GT(stats.uiDrawCalls, 0) << "the HUD is drawn over the scene";
}

TEST_F(HouseRender, HudWidgetsShowTheirColoursWhereTheLayoutPutsThem) {
    const Image& image = Playing().image;
    struct Case {
        const char* what;
        Widget widget;
        int inset;         // keeps away from the rounded-off edges
        int tolerance;     // room for the scene showing through a translucent image
        float minShare;    // the rest is the label, or the pad and ring around the knob
    };
    const Case cases[] = {
        {"pause button", Playing().pause, 3, 8, 0.6f},
        {"joystick knob", Playing().knob, 6, 40, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.widget.rect.IsEmpty()) << "not on screen";
        EXPECT_GT(c.widget.alpha, 0.8f) << "controls are shown while playing";
        // The layout is made for 1920 x 1080 and both widgets are 170 canvas units across.
        const float scale = static_cast<float>(kHeight) / 1080.0f;
        EXPECT_NEAR(c.widget.rect.width, 170.0f * scale, 2.0f);
        EXPECT_NEAR(c.widget.rect.height, 170.0f * scale, 2.0f);
        EXPECT_GE(ShareOfColour(image, c.widget, c.inset, c.tolerance), c.minShare)
            << "colour " << glm::to_string(c.widget.colour) << " at centre " << glm::to_string(image.At(c.widget.rect.Centre()));
    }
    // Pause sits in the top-right corner, the joystick in the bottom-left.
    EXPECT_GT(Playing().pause.rect.Left(), kWidth * 0.75f);
    EXPECT_GT(Playing().pause.rect.Bottom(), kHeight * 0.6f);
    EXPECT_LT(Playing().knob.rect.Right(), kWidth * 0.3f);
    EXPECT_LT(Playing().knob.rect.Top(), kHeight * 0.5f);
    // Outside the widgets, the same orange is rare: the checks above are not passing on the scene.
    Widget wholeScreen = Playing().pause;
    wholeScreen.rect = {0.0f, 0.0f, float(kWidth), float(kHeight)};
    EXPECT_LT(ShareOfColour(image, wholeScreen, 0, 8), 0.1f);
}

TEST_F(HouseRender, FocusShotShowsTheKitchenFromItsCameraWithoutTheControls) {
    ASSERT_NE(g_House->brain, nullptr);
    EXPECT_EQ(g_House->brain->ActiveVirtualCamera(), g_House->focusCamera) << "the focus camera is live";
    EXPECT_FALSE(g_House->brain->IsBlending()) << "the blend has finished";
    // The drawing camera stands where the focus camera is.
    const engine::Camera* camera = engine::Camera::Main(g_House->session->World());
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(glm::distance(camera->GetGameObject().GetNode().Position(), glm::vec3(4.6f, 2.3f, 8.6f)), 0.05f);
    // The bowl it aims at is in the middle of the picture.
    const glm::vec3 bowl = camera->WorldToScreenPoint(g_House->session->World().Find("House/Kitchen/FoodBowl")->GetNode().Position());
    EXPECT_NEAR(bowl.x, kWidth / 2.0f, 2.0f);
    EXPECT_NEAR(bowl.y, kHeight / 2.0f, 2.0f);

    const Image& image = Focus().image;
    EXPECT_GT(DistinctColours(image), 300u);
    EXPECT_GT(BrightnessDeviation(image), 20.0f);
    EXPECT_GT(MeanDifference(image, Playing().image), 25.0f) << "a different view, not the playing one moved a little";

    // The controls fade out for the shot: where the pause button and knob were, the scene shows.
    const std::pair<const Widget*, const Widget*> widgets[] = {{&Playing().pause, &Focus().pause}, {&Playing().knob, &Focus().knob}};
    for (const auto& [before, during] : widgets) {
        EXPECT_LT(during->alpha, 0.05f);
        EXPECT_LT(ShareOfColour(image, *before, 3, 8), 0.2f) << "at " << glm::to_string(image.At(before->rect.Centre()));
    }
}
