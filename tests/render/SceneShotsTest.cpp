// Every screen of the game as the player first sees it, drawn through the whole session on the shipped
// content; the pictures are kept for people to look at.
#include "app/GameSession.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawnSession.h"
#include <fstream>
#include <set>
#include <unistd.h>

using namespace render_test;

namespace {

namespace fs = std::filesystem;

// One scene to draw; a null button means the scene is judged by its colours alone.
struct Screen {
    const char* scene;
    const char* button;  // a button that must be drawn where the layout puts it
};

// Packs red, green and blue into one integer and lets the set drop repeats. Alpha is left out, so
// pixels that differ only there count once. An image without pixels gives 0.
size_t DistinctColours(const Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | (image.rgba[i + 1] << 8) | (image.rgba[i + 2] << 16));
    return colours.size();
}

// How far the pixels inside `rect` are, on average, from the pixels just around it.
float Contrast(const Image& image, const engine::Rect& rect) {
    // Mean brightness over a half-open box clamped to the image. A box that ends up empty gives 0
    // instead of dividing by zero.
    auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0.0;
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
                sum += Brightness(image.At(x, y));
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const int x0 = static_cast<int>(rect.Left()), x1 = static_cast<int>(rect.Right());
    // Rectangles have y growing upward, so Bottom is the smaller value and has to be the start of
    // the loop.
    const int y0 = static_cast<int>(rect.Bottom()), y1 = static_cast<int>(rect.Top());
    const int margin = 6;
    // Two pixels are trimmed from each side so the button's own edge does not blur the inside
    // figure.
    const double inside = mean(x0 + 2, y0 + 2, x1 - 2, y1 - 2);
    // Only strips to the left and right are sampled, not above or below. With Left at 100 the left
    // strip covers columns 94 to 99, while the inside starts at 102.
    const double around = (mean(x0 - margin, y0, x0, y1) + mean(x1, y0, x1 + margin, y1)) / 2.0;
    return static_cast<float>(std::abs(inside - around));
}

} // namespace

TEST(SceneShots, EveryScreenDrawsAPictureWithItsButtons) {
    std::string why;
    engine::Window* window = SharedWindow(why);
    if (!window) GTEST_SKIP() << why;
    const Screen screens[] = {
        {"splash", nullptr},
        {"Menu", "Canvas/Panel/Play"},
        {"LevelSelection", nullptr},
        {"PetShop", nullptr},
    };
    for (const Screen& screen : screens) {
        const fs::path data = testing_support::FreshDataDir(std::string("shots-") + screen.scene);
        const app::SessionSettings settings = testing_support::DrawnSessionSettings(data, window->DrawableSize());
        // These three outlive the block below, because the picture is judged after the session is
        // gone and its data directory removed.
        Image image;
        engine::Rect buttonRect{};
        bool buttonFound = false;
        {
            app::GameSession session(settings);
            // Declared after the session whose world it draws, so it is destroyed first.
            engine::RenderSystem render(session.World(), *window);
            ASSERT_TRUE(render.IsReady()) << render.Error();
            ASSERT_TRUE(session.LoadBase());
            engine::Scene* scene = session.Scenes().LoadScene(screen.scene);
            ASSERT_TRUE(scene) << screen.scene;
            session.World().SetActiveScene(*scene);
            // Long enough for fades and camera blends to settle, short of the splash's hand-over.
            for (int i = 0; i < 150; ++i) {
                session.Input().BeginFrame();
                window->PumpEvents();
                session.Frame(kFrame);
                // The last frame is not presented here: the screenshot and the grab below read it
                // first, as a swap may leave the back buffer undefined.
                if (i + 1 < 150) window->Present();
            }
            std::string error;
            EXPECT_TRUE(window->SaveScreenshot(ArtifactDir() / (std::string(screen.scene) + ".png"), error)) << error;
            ASSERT_TRUE(Grab(*window, image));
            window->Present();
            if (screen.button) {
                if (engine::GameObject* b = session.World().Find(screen.button)) {
                    if (auto* rect = b->GetComponent<engine::UiRect>()) {
                        // Copied by value while the object still exists; DestroyAllScenes comes
                        // before the checks.
                        buttonRect = rect->ScreenRect();
                        buttonFound = true;
                    }
                }
            }
            session.World().DestroyAllScenes();
        }
        fs::remove_all(data);
        EXPECT_GT(DistinctColours(image), 40u) << screen.scene << ": a blank or single-colour frame";
        if (screen.button) {
            // Stops here when the button was missing, since the size and contrast checks would
            // otherwise measure an empty rectangle.
            ASSERT_TRUE(buttonFound) << screen.scene << ": " << screen.button;
            EXPECT_GT(buttonRect.width, 40.0f) << "thumb-sized on a " << image.width << "-pixel screen";
            EXPECT_GT(Contrast(image, buttonRect), 10.0f) << screen.scene << ": the button stands out from what is around it";
        }
    }
}
