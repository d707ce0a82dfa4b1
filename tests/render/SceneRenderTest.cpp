#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

using namespace render_test;
using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Light;
using engine::MeshRenderer;

namespace {

const Color kRed{0.9f, 0.1f, 0.1f, 1.0f};
const Color kFloor{0.8f, 0.8f, 0.8f, 1.0f};
const Color kSky{0.2f, 0.3f, 0.5f, 1.0f};

class SceneRender : public RenderTest {
protected:
    MeshRenderer& AddMesh(GameObject& object, const std::string& mesh, const Color& color) {
        auto& r = object.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        return r;
    }

    Camera& AddCamera(const glm::vec3& position, const glm::vec3& lookAt) {
        GameObject& object = MakeObject("Camera", position);
        object.SetTag("MainCamera");
        object.GetNode().LookAt(lookAt);
        auto& camera = object.AddComponent<Camera>();
        camera.backgroundColor = kSky;
        object.SetActive(true);
        return camera;
    }

    Light& AddSun(const glm::vec3& direction) {
        GameObject& object = MakeObject("Sun", glm::vec3(0.0f, 10.0f, 0.0f));
        object.GetNode().SetForward(direction);
        auto& light = object.AddComponent<Light>();
        light.color = Color::White();
        object.SetActive(true);
        return light;
    }

    // A floor, a red box in the middle, two more boxes and a sun from the left that throws the red
    // box's shadow to its right, where the camera sees it.
    void BuildYard() {
        GameObject& floor = MakeObject("Floor", glm::vec3(0.0f));
        floor.GetNode().SetLocalScale(glm::vec3(2.0f, 1.0f, 2.0f));
        AddMesh(floor, "Plane", kFloor);
        floor.SetActive(true);
        GameObject& red = MakeObject("Red", glm::vec3(0.0f, 0.5f, 0.0f));
        AddMesh(red, "Cube", kRed);
        red.SetActive(true);
        m_Red = &red;
        GameObject& green = MakeObject("Green", glm::vec3(-2.5f, 0.5f, 2.0f));
        AddMesh(green, "Cube", {0.2f, 0.7f, 0.25f, 1.0f});
        green.SetActive(true);
        GameObject& blue = MakeObject("Blue", glm::vec3(2.5f, 0.75f, 2.5f));
        blue.GetNode().SetLocalScale(glm::vec3(1.5f));
        blue.GetNode().SetEulerAngles({0.0f, 30.0f, 0.0f});
        AddMesh(blue, "Sphere", {0.2f, 0.35f, 0.9f, 1.0f});
        blue.SetActive(true);
        m_Sun = &AddSun({1.0f, -1.0f, 0.2f});
        m_Camera = &AddCamera({0.0f, 4.0f, -7.0f}, {0.0f, 0.5f, 1.0f});
    }

    Camera* m_Camera = nullptr;
    Light* m_Sun = nullptr;
    GameObject* m_Red = nullptr;
};

} // namespace

TEST_F(SceneRender, RedBoxShowsWhereTheCameraProjectsIt) {
    BuildYard();
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));

    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | (image.rgba[i + 1] << 8) | (image.rgba[i + 2] << 16));
    EXPECT_GT(colours.size(), 50u) << "a lit scene has many shades, not one colour";

    const glm::vec3 centre = m_Camera->WorldToScreenPoint({0.0f, 0.5f, 0.0f});
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 1.0f) << "the box is straight ahead";
    const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    EXPECT_TRUE(IsRed(image.At(x, y))) << "at the box's centre: " << glm::to_string(image.At(x, y));
    EXPECT_GT(image.Count(x - 10, y - 10, x + 10, y + 10, IsRed), 350) << "the box covers the area around its centre";
    // Left and right of the box's projected edges lies floor, not box.
    const glm::vec3 left = m_Camera->WorldToScreenPoint({-1.2f, 0.0f, -0.5f});
    EXPECT_FALSE(IsRed(image.At(left))) << glm::to_string(image.At(left));
    // The sky is above the floor's far edge, in the camera's background colour.
    const glm::ivec4 sky = image.At(kWidth / 2, kHeight - 3);
    EXPECT_LE(ColourDistance(sky, {51, 76, 127, 255}), 2) << glm::to_string(sky);
    EXPECT_GE(m_Render->Stats().objectsDrawn, 4);
}

TEST_F(SceneRender, ShadowDarkensTheFloorBesideTheBoxOnlyWhenTheLightCastsShadows) {
    struct Case {
        bool shadows;
        bool expectDarker;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.shadows ? "shadows on" : "shadows off");
        BuildYard();
        m_Sun->shadows = c.shadows;
        Image image;
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        // (1, 0, 0) sees the sun only through the red box; (-3, 0, -1) sees it freely.
        const glm::ivec4 shaded = image.At(m_Camera->WorldToScreenPoint({1.0f, 0.0f, 0.0f}));
        const glm::ivec4 open = image.At(m_Camera->WorldToScreenPoint({-3.0f, 0.0f, -1.0f}));
        if (c.expectDarker) {
            EXPECT_LT(Brightness(shaded), 0.75f * Brightness(open)) << glm::to_string(shaded) << " vs " << glm::to_string(open);
            EXPECT_GT(m_Render->Stats().shadowDrawCalls, 0);
        } else {
            EXPECT_NEAR(Brightness(shaded), Brightness(open), 0.1f * Brightness(open));
            EXPECT_EQ(m_Render->Stats().shadowDrawCalls, 0);
        }
        // The lit floor is brighter than the ambient light alone would make it.
        EXPECT_GT(Brightness(open), 0.5f * 255.0f * 0.8f);
        TearDown();
        SetUp();
    }
}

// Moving casters, drawn every frame, are kept when their shadow can fall into the view, wherever
// they stand themselves, and left out when it cannot, or when they are too small to throw a
// visible one. (Still ones go into the cached map once, whichever way the camera looks.)
TEST_F(SceneRender, ShadowCastersAreThoseWhoseShadowCanBeSeen) {
    BuildYard();
    // Above the top of the view: its shadow falls on the floor at (3, 0, 1.2), in view.
    GameObject& overhead = MakeObject("Overhead", glm::vec3(-3.0f, 6.0f, 0.0f));
    overhead.GetNode().SetLocalScale(glm::vec3(0.5f));
    AddMesh(overhead, "Cube", kRed);
    overhead.SetActive(true);
    // Behind the camera, shadow thrown away from the view.
    GameObject& behind = MakeObject("Behind", glm::vec3(0.0f, 0.5f, -20.0f));
    AddMesh(behind, "Cube", kRed);
    behind.SetActive(true);
    // In plain view, but smaller than any shadow worth a texel.
    GameObject& crumb = MakeObject("Crumb", glm::vec3(-1.0f, 0.5f, 0.0f));
    crumb.GetNode().SetLocalScale(glm::vec3(0.02f));
    AddMesh(crumb, "Sphere", kRed);
    crumb.SetActive(true);
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().staticShadowCasters, 6) << "the yard, the one overhead and the one behind; not the crumb";
    // Moved every frame, the three are moving casters from the next frame on.
    for (int frame = 0; frame < 3; ++frame) {
        for (GameObject* o : {&overhead, &behind, &crumb}) o->GetNode().Translate({0.0f, 0.0f, 0.01f});
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    }
    const engine::RenderStats& stats = m_Render->Stats();
    EXPECT_EQ(stats.staticShadowCasters, 0) << "the still yard stays in the cached map";
    EXPECT_EQ(stats.shadowCasters, 1) << "of the moving ones only the one overhead";
    EXPECT_EQ(stats.objectsDrawn, 5) << "floor, three boxes and the crumb; the overhead box is out of view";
    const glm::ivec4 shaded = image.At(m_Camera->WorldToScreenPoint({3.0f, 0.0f, 1.2f}));
    const glm::ivec4 open = image.At(m_Camera->WorldToScreenPoint({-3.0f, 0.0f, -1.0f}));
    EXPECT_LT(Brightness(shaded), 0.75f * Brightness(open)) << "the unseen box's shadow is there: " << glm::to_string(shaded);
}

// A ball moved every frame is drawn into the shadow map over the cached one at its coarse level;
// its shadow must cover the floor as the still ball's full-detail one does.
TEST_F(SceneRender, AMovingBallThrowsTheShadowOfAStillOne) {
    struct Case {
        const char* what;
        bool moving;
    };
    int stillShadow = 0;
    for (const Case& c : {Case{"still, in the cached map", false}, Case{"moving, drawn each frame", true}}) {
        SCOPED_TRACE(c.what);
        GameObject& floor = MakeObject("Floor", glm::vec3(0.0f));
        floor.GetNode().SetLocalScale(glm::vec3(2.0f, 1.0f, 2.0f));
        AddMesh(floor, "Plane", kFloor);
        floor.SetActive(true);
        GameObject& ball = MakeObject("Ball", glm::vec3(0.0f, 1.5f, 0.0f));
        ball.GetNode().SetLocalScale(glm::vec3(1.5f));
        AddMesh(ball, "Sphere", kRed);
        ball.SetActive(true);
        AddSun({0.0f, -1.0f, 0.0f}); // straight down: the shadow is a disc under the ball
        AddCamera({0.0f, 6.0f, -4.5f}, {0.0f, 0.0f, 0.0f});
        Image image;
        for (int frame = 0; frame < 4; ++frame) {
            // Up and down by a hair: a moving caster, with the same shadow from straight above.
            if (c.moving) ball.GetNode().SetLocalPosition({0.0f, frame % 2 ? 1.5f : 1.51f, 0.0f});
            ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        }
        EXPECT_EQ(m_Render->Stats().staticShadowCasters, 0);
        EXPECT_EQ(m_Render->Stats().shadowCasters, c.moving ? 1 : 0) << "a moving ball is drawn each frame, a still one never again";
        const Camera* camera = Camera::Main(*m_World);
        ASSERT_NE(camera, nullptr);
        const glm::ivec4 open = image.At(camera->WorldToScreenPoint({1.5f, 0.0f, -1.5f}));
        // Floor pixels around the ball's foot, darker than the open floor: the shadow's part not
        // hidden behind the ball.
        int shadow = 0;
        for (float x = -0.9f; x <= 0.9f; x += 0.05f) {
            for (float z = -0.9f; z <= 0.9f; z += 0.05f) {
                const glm::ivec4 pixel = image.At(camera->WorldToScreenPoint({x, 0.0f, z}));
                if (!IsRed(pixel) && Brightness(pixel) < 0.75f * Brightness(open)) ++shadow;
            }
        }
        if (!c.moving) {
            stillShadow = shadow;
            EXPECT_GT(shadow, 100) << "the still ball's shadow shows around its foot";
        } else {
            EXPECT_NEAR(shadow, stillShadow, 0.06 * stillShadow) << "the coarse shadow covers what the full one did";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SceneRender, OnlyTheFrontOfASurfaceIsDrawn) {
    // Quads face -Z: the left one towards the camera, the right one turned away from it.
    GameObject& towards = MakeObject("Towards", {-1.0f, 0.0f, 4.0f});
    AddMesh(towards, "Quad", kRed).unlit = true;
    towards.SetActive(true);
    GameObject& away = MakeObject("Away", {1.0f, 0.0f, 4.0f});
    away.GetNode().SetEulerAngles({0.0f, 180.0f, 0.0f});
    AddMesh(away, "Quad", kRed).unlit = true;
    away.SetActive(true);
    Camera& camera = AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_TRUE(IsRed(image.At(camera.WorldToScreenPoint({-1.0f, 0.0f, 4.0f}))));
    EXPECT_FALSE(IsRed(image.At(camera.WorldToScreenPoint({1.0f, 0.0f, 4.0f}))));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 2) << "both were sent; the GPU dropped the back";
}

TEST_F(SceneRender, ScreenshotIsAPngOfTheWindowsSize) {
    BuildYard();
    m_Render->Ui().DrawText({20, kHeight - 60.0f, 400, 50}, "Purrvale render test", {28.0f, Color::White(),
                            engine::TextAlign::UpperLeft, engine::FontStyle::Bold, true, 1.0f, engine::TextEffect::Outline});
    m_World->Frame(kFrame);
    const std::filesystem::path file = ArtifactDir() / "scene.png";
    std::filesystem::remove(file);
    std::string error;
    ASSERT_TRUE(m_Window->SaveScreenshot(file, error)) << error;
    Image read;
    ASSERT_TRUE(Grab(*m_Window, read));
    m_Window->Present();

    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    auto be32 = [&](size_t at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    EXPECT_EQ(be32(16), kWidth);
    EXPECT_EQ(be32(20), kHeight);

    int w = 0, h = 0, n = 0;
    stbi_uc* decoded = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // The file's first row is the top of the picture: compare a red pixel near the box's centre
    // and a sky pixel near the top edge with the framebuffer.
    const glm::vec3 box = m_Camera->WorldToScreenPoint({0.0f, 0.5f, 0.0f});
    for (glm::ivec2 p : {glm::ivec2(box), glm::ivec2(kWidth / 2, kHeight - 3), glm::ivec2(5, 5)}) {
        const stbi_uc* q = decoded + (static_cast<size_t>(kHeight - 1 - p.y) * kWidth + static_cast<size_t>(p.x)) * 4;
        EXPECT_LE(ColourDistance({q[0], q[1], q[2], 255}, read.At(p.x, p.y)), 0) << p.x << "," << p.y;
    }
    stbi_image_free(decoded);
}

TEST_F(SceneRender, LayerCullDistanceHidesObjectsBeyondIt) {
    struct Case {
        const char* what;
        int layer;
        float distance;
        bool setDistances;
        bool visible;
    };
    const Case cases[] = {
        {"layer 11 past its 35 units", 11, 40.0f, true, false},
        {"layer 11 inside its 35 units", 11, 30.0f, true, true},
        {"layer 0 keeps the far plane", 0, 40.0f, true, true},
        {"no distances: the far plane", 11, 40.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& box = MakeObject("Box", {0.0f, 0.0f, c.distance});
        box.GetNode().SetLocalScale(glm::vec3(6.0f));
        box.SetLayer(c.layer);
        AddMesh(box, "Cube", kRed).unlit = true;
        box.SetActive(true);
        Camera& camera = AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
        if (c.setDistances) {
            float distances[32] = {};
            distances[11] = 35.0f;
            camera.SetLayerCullDistances(distances);
        }
        Image image;
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        EXPECT_EQ(IsRed(image.At(kWidth / 2, kHeight / 2)), c.visible) << glm::to_string(image.At(kWidth / 2, kHeight / 2));
        EXPECT_EQ(m_Render->Stats().objectsDrawn, c.visible ? 1 : 0);
        TearDown();
        SetUp();
    }
}

TEST_F(SceneRender, ManyBoxesSharingAMaterialDrawInOneCall) {
    constexpr int kColumns = 20, kRows = 15;
    for (int z = 0; z < kRows; ++z) {
        for (int x = 0; x < kColumns; ++x) {
            GameObject& box = MakeObject("Box", {(x - kColumns / 2) * 1.2f, 0.4f, 4.0f + z * 1.2f});
            box.GetNode().SetLocalScale(glm::vec3(0.8f));
            // Colours differ per object; they travel with the instance, not the material.
            AddMesh(box, "Cube", {0.3f + 0.03f * x, 0.2f, 0.2f + 0.04f * z, 1.0f});
            box.SetActive(true);
        }
    }
    AddSun({0.3f, -1.0f, 0.4f});
    AddCamera({0.0f, 14.0f, -6.0f}, {0.0f, 0.0f, 12.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    const engine::RenderStats& stats = m_Render->Stats();
    EXPECT_EQ(stats.objectsDrawn, kColumns * kRows);
    EXPECT_EQ(stats.sceneDrawCalls, 1);
    EXPECT_EQ(stats.shadowDrawCalls, 1);
    EXPECT_EQ(stats.triangles, kColumns * kRows * 12);
}

TEST_F(SceneRender, CurvedShapesSmallOnScreenDrawTheirCoarseLevel) {
    struct Case {
        const char* what;
        const char* mesh;
        float distance;
        bool coarse;
    };
    const Case cases[] = {
        {"a sphere near the camera", "Sphere", 8.0f, false},
        {"a sphere far off", "Sphere", 100.0f, true},
        {"a capsule far off", "Capsule", 100.0f, true},
        {"a cube has no coarse level", "Cube", 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& ball = MakeObject("Ball", {0.0f, 0.0f, c.distance});
        ball.GetNode().SetLocalScale(glm::vec3(4.0f));
        AddMesh(ball, c.mesh, kRed).unlit = true;
        ball.SetActive(true);
        AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
        Image image;
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        EXPECT_TRUE(IsRed(image.At(kWidth / 2, kHeight / 2))) << "drawn, at either level";
        EXPECT_EQ(m_Render->Stats().objectsDrawn, 1);
        EXPECT_EQ(m_Render->Stats().objectsCoarse, c.coarse ? 1 : 0);
        TearDown();
        SetUp();
    }
    // Switched off, even the far sphere keeps every triangle.
    m_Render.reset();
    engine::RenderSettings settings;
    settings.coarseBelowPixels = 0.0f;
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window, settings);
    GameObject& ball = MakeObject("Ball", {0.0f, 0.0f, 100.0f});
    ball.GetNode().SetLocalScale(glm::vec3(4.0f));
    AddMesh(ball, "Sphere", kRed).unlit = true;
    ball.SetActive(true);
    AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsCoarse, 0);
}

TEST_F(SceneRender, DifferentMeshesAndTexturesSplitBatchesAndTexturesShow) {
    // A texture in a content folder of its own: a solid green image.
    const std::filesystem::path root = ArtifactDir() / "content";
    std::filesystem::create_directories(root / "textures");
    std::vector<uint8_t> green(16 * 16 * 4);
    for (size_t i = 0; i < green.size(); i += 4) {
        green[i] = 20;
        green[i + 1] = 220;
        green[i + 2] = 40;
        green[i + 3] = 255;
    }
    ASSERT_TRUE(stbi_write_png((root / "textures" / "grass.png").string().c_str(), 16, 16, 4, green.data(), 64));
    m_Render.reset();
    engine::RenderSettings settings;
    settings.contentRoot = root;
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window, settings);

    for (int i = 0; i < 6; ++i) {
        GameObject& object = MakeObject("Thing", {-5.0f + 2.0f * i, 0.0f, 8.0f});
        MeshRenderer& r = AddMesh(object, i % 2 ? "Sphere" : "Cube", Color::White());
        if (i >= 4) r.texture = "grass"; // plain cubes 0, 2 and spheres 1, 3; textured cube 4, sphere 5
        r.unlit = true;
        object.SetActive(true);
    }
    AddCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 8.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    // plain cube, plain sphere, textured cube, textured sphere
    EXPECT_EQ(m_Render->Stats().sceneDrawCalls, 4);
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 6);
    const Camera* camera = Camera::Main(*m_World);
    ASSERT_NE(camera, nullptr);
    const glm::ivec4 textured = image.At(camera->WorldToScreenPoint({3.0f, 0.0f, 8.0f}));
    const glm::ivec4 plain = image.At(camera->WorldToScreenPoint({-5.0f, 0.0f, 8.0f}));
    EXPECT_LE(ColourDistance(textured, {20, 220, 40, 255}), 3) << glm::to_string(textured);
    EXPECT_LE(ColourDistance(plain, {255, 255, 255, 255}), 1) << glm::to_string(plain);
}

// Textured and plain meshes are drawn by two programs; under the same light a white texture must
// change nothing, in front of the other kind or behind it, opaque or blended.
TEST_F(SceneRender, AWhiteTextureIsLitAsAPlainSurface) {
    const std::filesystem::path root = ArtifactDir() / "content";
    std::filesystem::create_directories(root / "textures");
    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    ASSERT_TRUE(stbi_write_png((root / "textures" / "white.png").string().c_str(), 8, 8, 4, white.data(), 32));
    m_Render.reset();
    engine::RenderSettings settings;
    settings.contentRoot = root;
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window, settings);

    struct Case {
        const char* what;
        bool textured;
        float alpha;
    };
    const Case cases[] = {
        {"plain, opaque", false, 1.0f},
        {"textured, opaque", true, 1.0f},
        {"plain, blended", false, 0.5f},
        {"textured, blended", true, 0.5f},
    };
    GameObject& floor = MakeObject("Floor", glm::vec3(0.0f));
    floor.GetNode().SetLocalScale(glm::vec3(3.0f, 1.0f, 1.0f));
    AddMesh(floor, "Plane", kFloor);
    floor.SetActive(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject& box = MakeObject(cases[i].what, {-4.5f + 3.0f * static_cast<float>(i), 0.5f, 2.0f});
        MeshRenderer& r = AddMesh(box, "Cube", {0.6f, 0.5f, 0.9f, cases[i].alpha});
        if (cases[i].textured) r.texture = "white";
        box.SetActive(true);
    }
    AddSun({0.0f, -1.0f, 1.2f});
    AddCamera({0.0f, 9.0f, -3.0f}, {0.0f, 0.0f, 2.5f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    const Camera* camera = Camera::Main(*m_World);
    ASSERT_NE(camera, nullptr);
    // The same points of each box's top and front faces, and of the floor in front of it (lit) and
    // behind it (in an opaque box's shadow, seen over the box).
    const glm::vec3 points[] = {{0.0f, 1.0f, 0.0f}, {0.2f, 0.6f, -0.5f}, {0.0f, 0.0f, -1.2f}, {0.0f, 0.0f, 1.3f}};
    for (size_t pair = 0; pair < 2; ++pair) {
        const float plainX = -4.5f + 6.0f * static_cast<float>(pair), texturedX = plainX + 3.0f;
        for (const glm::vec3& p : points) {
            SCOPED_TRACE(std::string(cases[2 * pair].what) + " against " + cases[2 * pair + 1].what + " at " + glm::to_string(p));
            const glm::ivec4 plain = image.At(camera->WorldToScreenPoint(glm::vec3(plainX, 0.0f, 2.0f) + p));
            const glm::ivec4 textured = image.At(camera->WorldToScreenPoint(glm::vec3(texturedX, 0.0f, 2.0f) + p));
            EXPECT_LE(ColourDistance(plain, textured), 3) << glm::to_string(plain) << " vs " << glm::to_string(textured);
        }
    }
    // Lit, not ambient only: the top face is brighter than the shadowed floor.
    const glm::ivec4 top = image.At(camera->WorldToScreenPoint({-4.5f, 1.0f, 2.0f}));
    const glm::ivec4 shaded = image.At(camera->WorldToScreenPoint({-4.5f, 0.0f, 3.3f}));
    EXPECT_GT(Brightness(top), 1.2f * Brightness(shaded)) << glm::to_string(top) << " vs " << glm::to_string(shaded);
}

TEST_F(SceneRender, UnknownMeshIsReportedWithTheObjectAndDrawsNothing) {
    engine::Log::ClearHistory();
    GameObject& object = MakeObject("Lamp", {0.0f, 0.0f, 5.0f});
    AddMesh(object, "NoSuchModel", kRed);
    object.SetActive(true);
    AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 5.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 0);
    ASSERT_EQ(engine::Log::Count(engine::LogLevel::Error), 1);
    const engine::LogEntry& entry = engine::Log::History().back();
    EXPECT_NE(entry.message.find("mesh \"NoSuchModel\""), std::string::npos) << entry.message;
    EXPECT_NE(entry.message.find("meshes/NoSuchModel.mesh.json"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.context, "Lamp");
}

TEST_F(SceneRender, RenderersFollowEnableDisableAndRendererLifetime) {
    // Enabled before any renderer exists: the new renderer finds it.
    m_Render.reset();
    GameObject& early = MakeObject("Early", {0.0f, 0.0f, 6.0f});
    AddMesh(early, "Cube", kRed).unlit = true;
    early.SetActive(true);
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window);
    AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 6.0f});
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 1);
    EXPECT_TRUE(IsRed(image.At(kWidth / 2, kHeight / 2)));

    early.SetActive(false);
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 0);
    EXPECT_FALSE(IsRed(image.At(kWidth / 2, kHeight / 2)));

    early.SetActive(true);
    early.GetComponent<MeshRenderer>()->SetMesh("Sphere");
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 1);

    m_World->Destroy(&early);
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 0);

    // Without a renderer components do nothing, and come back when one is made.
    m_Render.reset();
    GameObject& late = MakeObject("Late", {0.0f, 0.0f, 6.0f});
    AddMesh(late, "Cube", kRed);
    late.SetActive(true);
    m_World->Frame(kFrame);
    EXPECT_EQ(late.GetComponent<MeshRenderer>()->ResolvedMesh(), nullptr);
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window);
    EXPECT_NE(late.GetComponent<MeshRenderer>()->ResolvedMesh(), nullptr);
}

TEST_F(SceneRender, HighestDepthCameraDrawsUnlessOneIsChosen) {
    GameObject& box = MakeObject("Box", {0.0f, 0.0f, 6.0f});
    AddMesh(box, "Cube", kRed).unlit = true;
    box.SetActive(true);
    Camera& towards = AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 6.0f});
    Camera& away = AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, -6.0f});
    away.depth = 1.0f;
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->ActiveCamera(), &away);
    EXPECT_FALSE(IsRed(image.At(kWidth / 2, kHeight / 2)));
    m_Render->SetCamera(&towards);
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->ActiveCamera(), &towards);
    EXPECT_TRUE(IsRed(image.At(kWidth / 2, kHeight / 2)));
    // A chosen camera that is switched off gives way to the depths again.
    towards.SetEnabled(false);
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->ActiveCamera(), &away);
}

TEST_F(SceneRender, ParticlesAreDrawnFacingTheCamera) {
    AddCamera(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
    GameObject& emitter = MakeObject("Sparks", {0.0f, 0.0f, 6.0f});
    auto& particles = emitter.AddComponent<engine::ParticleSystem>();
    particles.emissionRate = 0.0f;
    particles.startSpeed = 0.0f;
    particles.shapeRadius = 0.0f;
    particles.startSize = 2.0f;
    particles.startColor = {1.0f, 0.9f, 0.1f, 1.0f};
    particles.fadeOut = false;
    particles.bursts = {{0.0f, 5.0f}};
    emitter.SetActive(true);
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->Stats().particles, 5);
    EXPECT_EQ(m_Render->Stats().particleDrawCalls, 1);
    const glm::ivec4 centre = image.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 200) << glm::to_string(centre);
    EXPECT_GT(centre.g, 180) << glm::to_string(centre);
    EXPECT_LT(centre.b, 100) << glm::to_string(centre);
}

TEST_F(SceneRender, SteadyFrameAllocatesNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
    BuildYard();
    for (int i = 0; i < 50; ++i) {
        GameObject& box = MakeObject("Crate", {-6.0f + (i % 10) * 1.3f, 0.25f, 3.0f + (i / 10) * 1.3f});
        box.GetNode().SetLocalScale(glm::vec3(0.5f));
        AddMesh(box, i % 3 ? "Cube" : "Cylinder", {0.6f, 0.5f, 0.3f, i % 7 ? 1.0f : 0.5f});
        box.SetActive(true);
    }
    GameObject& emitter = MakeObject("Smoke", {0.0f, 1.0f, 2.0f});
    emitter.AddComponent<engine::ParticleSystem>().emissionRate = 60.0f;
    emitter.SetActive(true);
    const int overlay = m_Render->AddOverlay([](engine::UiDrawList& ui) {
        ui.DrawRect({10, 10, 300, 60}, {0.0f, 0.0f, 0.0f, 0.5f}, 12.0f);
        ui.DrawText({20, 15, 280, 50}, "Coins: 120  Level 3", {24.0f, Color::White(), engine::TextAlign::MiddleLeft,
                    engine::FontStyle::Regular, true, 1.0f, engine::TextEffect::Shadow});
        ui.DrawImage({330, 10, 60, 60}, nullptr, {0.9f, 0.8f, 0.2f, 1.0f}, {engine::FillMethod::Radial360, 0.6f, 2, true});
    });
    // Warm up: first frames grow every list to its working size.
    for (int i = 0; i < 30; ++i) {
        m_World->Frame(kFrame);
        m_Window->Present();
    }
    long allocations = 0;
    {
        testing_support::CountAllocations count;
        for (int i = 0; i < 10; ++i) {
            m_World->Frame(kFrame);
            m_Window->Present();
        }
        // The GL driver mallocs inside its calls; what counts here is what our code asks for.
        allocations = count.NewCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(m_Render->Stats().particles, 0);
    EXPECT_GT(m_Render->Stats().uiDrawCalls, 0);
    m_Render->RemoveOverlay(overlay);
}

TEST_F(SceneRender, SceneFilesSetEveryComponentsFields) {
    // The camera culls layer 11 at 35 units, so of the two far red boxes only the one on layer 0 shows.
    const char* text = R"({
      "objects": [
        {"name": "Sun", "rotation": [50, 0, 0], "components": [
          {"type": "Light", "fields": {"color": "#FFFFFF", "intensity": 1.2, "shadows": false}}]},
        {"name": "Eye", "tag": "MainCamera", "components": [
          {"type": "Camera", "fields": {"fieldOfView": 40, "backgroundColor": "#000000",
            "layerCullDistances": [0,0,0,0,0,0,0,0,0,0,0,35,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}}]},
        {"name": "Near", "position": [-1.5, 0, 10], "layer": 11, "components": [
          {"type": "MeshRenderer", "fields": {"mesh": "cube", "color": "#00FF00", "unlit": true}}]},
        {"name": "FarShown", "position": [4, 0, 40], "scale": [3, 3, 3], "components": [
          {"type": "MeshRenderer", "fields": {"mesh": "Sphere", "color": [1, 0, 0], "unlit": true, "castShadows": false}}]},
        {"name": "FarHidden", "position": [-4, 0, 40], "scale": [3, 3, 3], "layer": 11, "components": [
          {"type": "MeshRenderer", "fields": {"mesh": "Sphere", "color": [1, 0, 0], "unlit": true}}]}
      ]
    })";
    nlohmann::json doc = nlohmann::json::parse(text);
    engine::SceneLoader loader(engine::ContentPaths(PURRVALE_SOURCE_CONTENT));
    engine::Scene& scene = m_World->CreateScene("Test");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "scenes/Test.json", scene, nullptr, errors)) << (errors.empty() ? "" : errors.front());
    m_World->Activate(scene);
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    Camera* camera = Camera::Main(*m_World);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(camera->CullDistance(11), 35.0f);
    EXPECT_EQ(m_Render->Stats().objectsDrawn, 2);
    const glm::ivec4 near = image.At(camera->WorldToScreenPoint({-1.5f, 0.0f, 10.0f}));
    EXPECT_TRUE(near.g > 200 && near.r < 30) << glm::to_string(near);
    EXPECT_TRUE(IsRed(image.At(camera->WorldToScreenPoint({4.0f, 0.0f, 40.0f}))));
    EXPECT_FALSE(IsRed(image.At(camera->WorldToScreenPoint({-4.0f, 0.0f, 40.0f}))));
}

TEST(OpenGlEs, ShadersCompileAndDrawOnAnEs3Context) {
    std::string why;
    engine::Window* shared = SharedWindow(why);
    if (!shared) GTEST_SKIP() << "no OpenGL context can be made here (" << why << ")";
    engine::Window es;
    engine::WindowSettings settings;
    settings.title = "render tests (ES)";
    settings.width = 320;
    settings.height = 180;
    settings.preferGlEs = true;
    settings.vsync = false;
    std::string error;
    if (!es.Open(settings, error) || !es.IsGlEs()) {
        shared->MakeCurrent();
        GTEST_SKIP() << "no OpenGL ES 3 context here: " << (error.empty() ? es.GlDescription() : error);
    }
    es.MakeCurrent();
    {
        engine::World world;
        engine::RenderSystem render(world, es);
        ASSERT_TRUE(render.IsReady()) << render.Error();
        GameObject& box = world.BaseScene().CreateObject("Box");
        box.GetNode().SetPosition({0.0f, 0.0f, 5.0f});
        box.AddComponent<MeshRenderer>().color = kRed;
        GameObject& sun = world.BaseScene().CreateObject("Sun");
        sun.GetNode().SetEulerAngles({30.0f, 20.0f, 0.0f});
        sun.AddComponent<Light>();
        world.BaseScene().CreateObject("Eye").AddComponent<Camera>();
        render.Ui().DrawText({10, 10, 300, 40}, "ES text", 24.0f, Color::White());
        world.Frame(kFrame);
        Image image;
        ASSERT_TRUE(Grab(es, image));
        EXPECT_TRUE(IsRed(image.At(160, 90))) << glm::to_string(image.At(160, 90));
        EXPECT_GT(image.Count(10, 10, 150, 50, [](const glm::ivec4& c) { return Brightness(c) > 200; }), 50) << "the text";
        EXPECT_GT(render.Stats().shadowDrawCalls, 0);
    }
    es.Close();
    shared->MakeCurrent();
}

// The cached map of still casters is redrawn when something it shows changes (a still object
// moves or goes, the light turns, the camera moves to another part of the world), and not when
// only moving casters move or the camera turns; the shadows in the picture follow either way.
TEST_F(SceneRender, CachedShadowMapIsRedrawnOnlyWhenWhatItHoldsChanges) {
    struct Case {
        const char* what;
        int changedFrames;            // frames in a row the change is applied
        int staticOnChange;           // casters drawn into the cached map in the first changed frame
        int movingAfter;              // moving casters drawn in the last frame
        glm::vec3 shadowAt, litAt;    // floor points the red box's shadow covers and no longer covers
    };
    // The sun comes from the left, so the red box at the origin shades (1, 0, 0); moved to
    // z = -2 it shades (1, 0, -2).
    const glm::vec3 there{1.0f, 0.0f, 0.0f}, moved{1.0f, 0.0f, -2.0f};
    const Case cases[] = {
        {"nothing changes", 1, 0, 0, there, moved},
        {"the camera turns", 1, 0, 0, there, moved},
        {"the camera moves a little", 1, 0, 0, there, moved},
        {"the red box moves once", 1, 3, 1, moved, there},
        {"the red box keeps moving", 4, 3, 1, moved, {1.0f, 0.0f, -1.0f}}, // shaded two frames before
        {"the red box goes", 1, 3, 0, glm::vec3(std::nanf("")), there},
        {"the sun turns", 1, 4, 0, {0.75f, 0.0f, 0.0f}, {1.3f, 0.0f, 0.0f}}, // steeper: a shorter shadow
        {"the camera moves to another part of the world", 1, 4, 0, there, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildYard();
        const std::string what = c.what;
        Image image;
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        EXPECT_EQ(m_Render->Stats().staticShadowCasters, 4) << "the first frame draws the floor and the three boxes";
        ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
        EXPECT_EQ(m_Render->Stats().staticShadowCasters, 0);
        EXPECT_EQ(m_Render->Stats().shadowCasters, 0) << "nothing moves, so nothing is drawn into either map";
        for (int frame = 0; frame < c.changedFrames; ++frame) {
            if (what == "the camera turns") m_Camera->GetNode().Rotate({0.0f, 8.0f, 0.0f});
            if (what == "the camera moves a little") m_Camera->GetNode().Translate({0.1f, 0.0f, 0.0f});
            if (what == "the camera moves to another part of the world") m_Camera->GetNode().Translate({0.0f, 0.0f, -20.0f});
            if (what.starts_with("the red box moves") || what == "the red box keeps moving")
                m_Red->GetNode().SetPosition({0.0f, 0.5f, -2.0f * static_cast<float>(frame + 1) / static_cast<float>(c.changedFrames)});
            if (what == "the red box goes") m_Red->SetActive(false);
            if (what == "the sun turns") m_Sun->GetNode().SetForward({1.0f, -2.0f, 0.2f});
            ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
            if (frame == 0) EXPECT_EQ(m_Render->Stats().staticShadowCasters, c.staticOnChange);
            else EXPECT_EQ(m_Render->Stats().staticShadowCasters, 0) << "frame " << frame + 1 << " of the change";
        }
        EXPECT_EQ(m_Render->Stats().shadowCasters - m_Render->Stats().staticShadowCasters, c.movingAfter);
        // The picture: the box's shadow where the box is now and nowhere else.
        const glm::ivec4 open = image.At(m_Camera->WorldToScreenPoint({-3.0f, 0.0f, -1.0f}));
        if (!std::isnan(c.shadowAt.x)) {
            const glm::ivec4 shaded = image.At(m_Camera->WorldToScreenPoint(c.shadowAt));
            EXPECT_LT(Brightness(shaded), 0.75f * Brightness(open)) << "no shadow at " << glm::to_string(c.shadowAt);
        }
        const glm::ivec4 lit = image.At(m_Camera->WorldToScreenPoint(c.litAt));
        EXPECT_GT(Brightness(lit), 0.9f * Brightness(open)) << "a shadow left behind at " << glm::to_string(c.litAt);
        TearDown();
        SetUp();
    }
}

// At a lower render scale the scene is drawn smaller and stretched over the window: things show
// where the camera projects them in window pixels (so taps pick what they touch), and the 2D list
// is drawn after, at the window's own resolution.
TEST_F(SceneRender, LowerRenderScaleStretchesTheSceneButNotTheInterface) {
    BuildYard();
    m_Render->SetRenderScale(0.5f);
    // A one-pixel white line over the sky: stretched from half resolution it would blur over two.
    const engine::Rect line{101.0f, kHeight - 20.0f, 1.0f, 10.0f};
    m_Render->Ui().DrawRect(line, Color::White());
    Image image;
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->SceneSize(), glm::ivec2(kWidth / 2, kHeight / 2));
    EXPECT_FLOAT_EQ(m_Render->Stats().renderScale, 0.5f);

    const glm::vec3 centre = m_Camera->WorldToScreenPoint({0.0f, 0.5f, 0.0f});
    EXPECT_TRUE(IsRed(image.At(centre))) << glm::to_string(image.At(centre));
    EXPECT_FALSE(IsRed(image.At(m_Camera->WorldToScreenPoint({-1.2f, 0.0f, -0.5f}))));
    const engine::Ray ray = m_Camera->ScreenPointToRay(centre);
    const glm::vec3 toBox = glm::vec3(0.0f, 0.5f, 0.0f) - ray.origin;
    EXPECT_LT(glm::length(toBox - ray.direction * glm::dot(toBox, ray.direction)), 0.05f) << "a tap there picks the box";
    const glm::ivec4 shaded = image.At(m_Camera->WorldToScreenPoint({1.0f, 0.0f, 0.0f}));
    const glm::ivec4 open = image.At(m_Camera->WorldToScreenPoint({-3.0f, 0.0f, -1.0f}));
    EXPECT_LT(Brightness(shaded), 0.75f * Brightness(open)) << "shadows are drawn at the lower scale too";

    const int y = kHeight - 15;
    EXPECT_EQ(image.At(101, y), glm::ivec4(255, 255, 255, 255));
    EXPECT_LE(ColourDistance(image.At(100, y), {51, 76, 127, 255}), 2) << glm::to_string(image.At(100, y));
    EXPECT_LE(ColourDistance(image.At(102, y), {51, 76, 127, 255}), 2) << glm::to_string(image.At(102, y));

    // The player's value is kept in range; automatic choice follows the frame times given.
    struct Case {
        float asked, kept;
    };
    for (const Case& c : {Case{0.2f, 0.5f}, Case{3.0f, 1.0f}, Case{std::nanf(""), 1.0f}, Case{0.75f, 0.75f}}) {
        m_Render->SetRenderScale(c.asked);
        EXPECT_FLOAT_EQ(m_Render->RenderScale(), c.kept) << c.asked;
    }
    m_Render->SetRenderScale(1.0f);
    for (int i = 0; i < 60; ++i) m_Render->NoteFrameTime(0.05);
    EXPECT_FLOAT_EQ(m_Render->RenderScale(), 1.0f) << "frame times do nothing to a scale the player set";
    m_Render->SetAutoRenderScale(true);
    EXPECT_TRUE(m_Render->IsRenderScaleAuto());
    for (int i = 0; i < engine::RenderScalePicker::kWindow; ++i) m_Render->NoteFrameTime(0.05);
    const float picked = m_Render->RenderScale();
    EXPECT_LT(picked, 1.0f) << "frames of 50 ms are too slow for 60 fps";
    ASSERT_NO_FATAL_FAILURE(DrawFrame(image));
    EXPECT_EQ(m_Render->SceneSize(), glm::ivec2(glm::round(glm::vec2(kWidth, kHeight) * picked)));
    EXPECT_TRUE(IsRed(image.At(centre)));
}
