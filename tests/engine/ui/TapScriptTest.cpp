/*
 * Checks that a script can tap a UI element by its path, wherever the layout puts it on the
 * screen. Menu builds two buttons in opposite corners, and its Run plays script text frame by
 * frame, with paths turned into points by the UI's own ScreenCentreOf. Click counters and a list
 * of reported errors then show where the taps went.
 */
#include "engine/input/InputScript.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace ui_test;

namespace {

struct Menu {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& menu = w.AddElement(canvas, "Menu", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    int plays = 0, quits = 0;
    engine::Button& play = w.AddButton(menu, "Play", {{1, 0}, {1, 0}, {1, 0}, {-40, 40}, {300, 120}}, &plays);
    engine::Button& quit = w.AddButton(menu, "Quit", {{0, 0}, {0, 0}, {0, 0}, {40, 40}, {300, 120}}, &quits);
    engine::GameObject& hidden = w.AddPanel(menu, "Hidden", At({800, 400}, {100, 100}));
    std::vector<std::string> errors;

    /// Plays a script through the real input and the UI's resolver until it is done.
    void Run(std::string_view text) {
        std::string error;
        // A failed ASSERT here leaves only Run, not the calling test, which goes on to its own
        // checks.
        std::optional<engine::InputScript> script = engine::InputScript::Parse(text, "taps.txt", error);
        ASSERT_TRUE(script) << error;
        script->SetUiPointResolver([this](std::string_view path) { return w.ui.ScreenCentreOf(path); });
        script->SetErrorHandler([this](std::string_view message) { errors.emplace_back(message); });
        double time = 0.0;
        // At least one frame runs, and at most 200, which is 4 seconds of script at 0.02 a frame.
        for (int frame = 0; frame < 200 && !(script->Finished() && frame > 0); ++frame) {
            w.input.BeginFrame();
            // The script feeds its input after BeginFrame and before the world runs, the same
            // place where Step delivers events.
            script->Update(time, w.input);
            w.world.Frame(kStep);
            time += kStep;
        }
        ASSERT_TRUE(script->Finished());
    }
};

} // namespace

TEST(UiTap, TapPathClicksTheButtonAtThatPathOnAnyScreen) {
    for (glm::ivec2 screen : {glm::ivec2(1920, 1080), glm::ivec2(1280, 720), glm::ivec2(2400, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Menu m;
        m.w.ui.SetScreenSize(screen.x, screen.y);
        m.hidden.SetActive(false);
        const float s = engine::Canvas::ScaleFor(glm::vec2(screen), {1920, 1080}, engine::Canvas::ScreenMatchMode::Expand, 0.5f);
        const std::optional<glm::vec2> centre = m.w.ui.ScreenCentreOf("Canvas/Menu/Play");
        ASSERT_TRUE(centre);
        // Play ends 40 units from the right edge and is 300 wide, so its centre is 40 + 150 = 190
        // in; upwards it is 40 + 60 = 100. At 1280x720 the scale is 2/3, giving about (1153.3,
        // 66.7).
        EXPECT_NEAR(centre->x, screen.x - 190.0f * s, 1e-2f);
        EXPECT_NEAR(centre->y, 100.0f * s, 1e-2f);

        // The last tap shows that the two failed ones do not stop the script.
        m.Run("0.0 tap Canvas/Menu/Play\n0.1 tap Canvas/Menu/Nope\n0.2 tap Canvas/Menu/Hidden\n0.3 tap Canvas/Menu/Play\n");
        EXPECT_EQ(m.plays, 2);
        EXPECT_EQ(m.quits, 0);
        ASSERT_EQ(m.errors.size(), 2u);
        EXPECT_NE(m.errors[0].find("taps.txt:2"), std::string::npos) << m.errors[0];
        EXPECT_NE(m.errors[1].find("Canvas/Menu/Hidden"), std::string::npos) << m.errors[1];
    }
}

TEST(UiTap, ObjectsOffAnyCanvasHaveNoScreenCentre) {
    Menu m;
    m.w.world.BaseScene().CreateObject("Loose").AddComponent<engine::UiRect>();
    EXPECT_FALSE(m.w.ui.ScreenCentreOf("Loose"));
    m.canvas.GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_FALSE(m.w.ui.ScreenCentreOf("Canvas/Menu/Play"));
    m.canvas.GetComponent<engine::Canvas>()->SetEnabled(true);
    EXPECT_TRUE(m.w.ui.ScreenCentreOf("Canvas/Menu/Play"));
}
