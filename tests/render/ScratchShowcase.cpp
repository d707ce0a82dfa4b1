/*
 * Draws one staged scene holding a range of mesh shapes, a see-through sphere, a light, particles
 * and a text and gauge overlay, and saves two pictures for people to look at. The first is the
 * whole scene with the overlay; the second is a close-up after the overlay is removed and the
 * camera moved. Apart from the saves succeeding, nothing about the pictures is checked. Each
 * picture is saved between drawing a frame and presenting it.
 */
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderFixture.h"
using namespace render_test;
using namespace engine;
class Scratch : public RenderTest {};
TEST_F(Scratch, Showcase) {
    // Activation comes last, once the transform, mesh and colour are all set. The returned
    // renderer lets a caller adjust it further.
    auto add = [&](const char* name, glm::vec3 p, const char* mesh, Color c, glm::vec3 scale = glm::vec3(1), glm::vec3 euler = glm::vec3(0)) -> MeshRenderer& {
        GameObject& o = MakeObject(name, p);
        o.GetNode().SetLocalScale(scale);
        o.GetNode().SetEulerAngles(euler);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh; r.color = c;
        o.SetActive(true);
        return r;
    };
    add("Floor", {0,0,0}, "Plane", {0.55f,0.75f,0.45f,1}, {2,1,2});
    add("Box", {0,0.5f,0}, "Cube", {0.9f,0.2f,0.15f,1}, glm::vec3(1), {0,25,0});
    add("Sphere", {-2,0.5f,1}, "Sphere", {0.3f,0.5f,0.95f,1});
    add("Capsule", {2,1,1}, "Capsule", {0.95f,0.8f,0.2f,1});
    add("Cylinder", {-1.2f,1,3}, "Cylinder", {0.6f,0.3f,0.8f,1});
    add("Cone", {1,0.5f,-1.5f}, "Cone", {1,0.5f,0.1f,1});
    // The one mesh with alpha below 1, placed between the camera and the box so that blending has
    // something behind it.
    add("Glass", {0.3f,0.6f,-2.5f}, "Sphere", {0.6f,0.9f,1.0f,0.4f}, glm::vec3(1.2f));
    add("Quad", {3.5f,1,3}, "Quad", {1,1,1,1}, glm::vec3(1.5f), {0, 0, 0});
    GameObject& sun = MakeObject("Sun", {0,10,0});
    sun.GetNode().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();
    sun.SetActive(true);
    GameObject& cam = MakeObject("Camera", {0, 3, -7});
    cam.GetNode().LookAt({0, 0.5f, 0.5f});
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.SetActive(true);
    GameObject& fx = MakeObject("Sparks", {-2.5f, 1.5f, -1});
    fx.GetNode().SetEulerAngles({-90, 0, 0});
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.startSize = 0.25f; ps.startSpeed = 2; ps.startLifetime = 1.5f; ps.emissionRate = 40; ps.gravityModifier = 0.3f;
    ps.startColor = {1, 0.8f, 0.3f, 1};
    fx.SetActive(true);
    // The id is kept because the overlay has to be removed before the close-up.
    int id = m_Render->AddOverlay([](UiDrawList& ui) {
        ui.DrawRect({20, 280, 260, 64}, {0, 0, 0, 0.55f}, 14);
        // The text box sits inside the panel above: x runs from 34 to 274 within 20 to 280, and y
        // from 286 to 338 within 280 to 344.
        ui.DrawText({34, 286, 240, 52}, "Level 3 — Catch the mice!", {20, Color::White(), TextAlign::MiddleLeft, FontStyle::Bold, true, 1, TextEffect::Shadow});
        ui.DrawRect({20, 20, 300, 24}, {0.1f, 0.1f, 0.1f, 0.8f}, 12);
        // Inset 4 pixels on each side of its track; a fill of 0.65 covers about 190 of the 292
        // pixels.
        ui.DrawImage({24, 24, 292, 16}, nullptr, {0.3f, 0.9f, 0.4f, 1}, {FillMethod::Horizontal, 0.65f, 0, true});
        ui.DrawImage({560, 270, 64, 64}, nullptr, {1, 0.85f, 0.2f, 0.9f}, {FillMethod::Radial360, 0.7f, 2, true});
        ui.DrawText({540, 20, 90, 80}, "Coins 1200", {18, {1, 0.9f, 0.3f, 1}, TextAlign::LowerRight, FontStyle::Regular, true, 1, TextEffect::Outline});
        // The 180-pixel width forces wrapping, and the accented letters and tick exercise glyphs
        // beyond ASCII.
        ui.DrawText({350, 60, 180, 200}, "Wrapped text with ÄÖÜ é ✓ and a long line that breaks nicely.", {16, Color::White(), TextAlign::UpperCenter, FontStyle::Regular, true, 1, TextEffect::Outline});
    });
    for (int i = 0; i < 40; ++i) { m_World->Frame(kFrame); m_Window->Present(); }
    // This extra frame stays unpresented until the screenshot has been taken.
    m_World->Frame(kFrame);
    std::string error;
    ASSERT_TRUE(m_Window->SaveScreenshot(ArtifactDir() / "showcase.png", error)) << error;
    m_Window->Present();
    cam.GetNode().SetPosition({1.5f, 1.4f, -1.8f});
    cam.GetNode().LookAt({1.0f, 0.2f, 0.3f});
    m_Render->RemoveOverlay(id);
    // One frame is enough to pick up the new camera position and the missing overlay.
    m_World->Frame(kFrame);
    ASSERT_TRUE(m_Window->SaveScreenshot(ArtifactDir() / "closeup.png", error)) << error;
    m_Window->Present();
    // Read after the close-up frame, when the overlay is already gone.
    printf("draw calls %d scene %d shadow %d particles %d ui %d\n", m_Render->Stats().drawCalls, m_Render->Stats().sceneDrawCalls, m_Render->Stats().shadowDrawCalls, m_Render->Stats().particleDrawCalls, m_Render->Stats().uiDrawCalls);
}
