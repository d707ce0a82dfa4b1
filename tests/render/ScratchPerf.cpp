/*
 * Measures how fast a crowded scene draws under different shadow settings and prints the figures;
 * no frame rate is checked, so a slow run still passes. Each run opens its own 1280 by 720 window
 * with vsync off, fills a fresh world, draws some warm-up frames and then times a hundred more.
 * The shared window's context is made current again at the end, ready for whatever uses it next.
 */
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/FramePacer.h"
#include "tests/render/RenderFixture.h"
using namespace render_test;
using namespace engine;
void RunPerf(bool shadows, bool text, int mapSize) {
    std::string why; Window* shared = SharedWindow(why); ASSERT_NE(shared, nullptr);
    Window big; WindowSettings s; s.width = 1280; s.height = 720; s.vsync = false; std::string error;
    ASSERT_TRUE(big.Open(s, error)) << error; big.MakeCurrent();
    {
        // The world and renderer live in this block so that they are gone before the window they
        // draw to is closed.
        World world; RenderSettings rs; rs.shadowMapSize = mapSize; RenderSystem render(world, big, rs);
        for (int i = 0; i < 600; ++i) {
            GameObject& o = world.BaseScene().CreateObject("o");
            o.SetActive(false);
            // Lays the objects out 30 to a row in 20 rows, at three heights. Object 95 gets x = 5
            // - 15 = -10, y = 0.5 * 2 = 1 and, by integer division, z = 3.
            o.GetNode().SetPosition({(i % 30) - 15.0f, 0.5f * (i % 3), (i / 30) * 1.0f});
            o.GetNode().SetLocalScale(glm::vec3(0.6f));
            // Remainders 2 and 3 both give a cube, so the 600 objects are 150 spheres, 150
            // cylinders and 300 cubes.
            auto& r = o.AddComponent<MeshRenderer>(); r.mesh = i % 4 == 0 ? "Sphere" : (i % 4 == 1 ? "Cylinder" : "Cube");
            r.color = {0.5f + (i % 5) * 0.1f, 0.6f, 0.4f, 1};
            o.SetActive(true);
        }
        GameObject& f = world.BaseScene().CreateObject("floor"); f.GetNode().SetLocalScale({4,1,4}); f.AddComponent<MeshRenderer>().mesh = "Plane";
        GameObject& sun = world.BaseScene().CreateObject("sun"); sun.GetNode().SetEulerAngles({50,-30,0}); sun.AddComponent<Light>().shadows = shadows;
        GameObject& cam = world.BaseScene().CreateObject("cam"); cam.GetNode().SetPosition({0,6,-10}); cam.GetNode().LookAt({0,0,8}); cam.AddComponent<Camera>();
        if (text) render.AddOverlay([](UiDrawList& ui) { for (int i = 0; i < 10; ++i) ui.DrawText({20, 20.0f + i * 40, 600, 40}, "Some HUD text 12345 with outline", {28, Color::White(), TextAlign::UpperLeft, FontStyle::Regular, true, 1, TextEffect::Outline}); });
        // Ten frames outside the timing, so first-use costs do not weigh on the result.
        for (int i = 0; i < 10; ++i) { world.Frame(1.0/60); big.Present(); }
        double t0 = FramePacer::Now();
        for (int i = 0; i < 100; ++i) { world.Frame(1.0/60); big.Present(); }
        double t1 = FramePacer::Now();
        // A hundred frames over the elapsed seconds: 0.5 s prints 200 fps.
        printf("map %d shadows %d text %d: fps %.1f draw calls %d drawn %d tris %d\n", mapSize, shadows, text, 100 / (t1 - t0), render.Stats().drawCalls, render.Stats().objectsDrawn, render.Stats().triangles);
        big.SaveScreenshot(ArtifactDir() / "perf.png", error);
    }
    big.Close(); shared->MakeCurrent();
}
TEST(ScratchPerf, House) { for (int k = 0; k < 2; ++k) { RunPerf(true, false, 2048); RunPerf(true, false, 1024); RunPerf(false, false, 2048); } }
