/*
 * Checks the fill amount of an image, first as a stored number and then as the rectangle it leaves
 * on screen. Values arrive through the setter or straight from scene text, and both ways must read
 * back within 0 to 1. The painted quad then shows that the amount cuts the image down just for the
 * filled type, from the side chosen by method and origin.
 */
#include "engine/data/SceneLoader.h"
#include "tests/engine/ui/UiTestWorld.h"
#include <limits>
#include <nlohmann/json.hpp>

using namespace ui_test;
using engine::FillMethod;
using engine::Image;
using engine::ImageType;

TEST(UiImage, FillAmountIsClampedWhenSetAndWhenRead) {
    struct Case {
        float set, read;
    };
    // NaN needs its own case because comparisons with it are false, so an ordinary clamp would
    // hand it back unchanged. Here it has to read as 0.
    const Case cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {1.7f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    Image& image = *w.AddPanel(canvas, "Bar", At({0, 0}, {100, 10})).GetComponent<Image>();
    for (const Case& c : cases) {
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.FillAmount(), c.read) << c.set;
    }

    // A scene file writes the stored value directly; it still reads clamped.
    nlohmann::json doc;
    std::string error;
    ASSERT_TRUE(engine::ParseJsonText(R"({"objects": [{"name": "Canvas", "components": [{"type": "UiRect"}, {"type": "Canvas"}],
      "children": [{"name": "Over", "components": [{"type": "UiRect"}, {"type": "Image", "fields": {"fillAmount": 1.7}}]},
                   {"name": "Under", "components": [{"type": "UiRect"}, {"type": "Image", "fields": {"fillAmount": -3}}]}]}]})",
                                      "scenes/Bars.json", doc, error));
    engine::SceneLoader loader{engine::ContentPaths{}};
    engine::Scene& scene = w.world.CreateScene("Bars");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "scenes/Bars.json", scene, nullptr, errors)) << errors[0];
    w.world.Activate(scene);
    // The lookup goes through the Bars scene because the world already holds another object called
    // Canvas, made by AddCanvas above.
    EXPECT_EQ(w.world.FindScene("Bars")->Find("Canvas/Over")->GetComponent<Image>()->FillAmount(), 1.0f);
    EXPECT_EQ(w.world.FindScene("Bars")->Find("Canvas/Under")->GetComponent<Image>()->FillAmount(), 0.0f);
}

TEST(UiImage, OnlyAFilledImageShowsItsFillAmount) {
    struct Case {
        const char* what;
        ImageType type;
        FillMethod method;
        int origin;
        engine::Rect expected;
    };
    // A quarter of the 400 width is 100; from the right the bar starts at 100 + 400 - 100 = 400. A
    // quarter of the 40 height is 10, and as y grows upwards the top strip starts at 200 + 40 - 10
    // = 230.
    const Case cases[] = {
        {"simple ignores the amount", ImageType::Simple, FillMethod::Horizontal, 0, {100, 200, 400, 40}},
        {"horizontal from the left", ImageType::Filled, FillMethod::Horizontal, 0, {100, 200, 100, 40}},
        {"horizontal from the right", ImageType::Filled, FillMethod::Horizontal, 1, {400, 200, 100, 40}},
        {"vertical from the top", ImageType::Filled, FillMethod::Vertical, 1, {100, 230, 400, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        engine::GameObject& canvas = w.AddCanvas("Canvas");
        Image& bar = *w.AddPanel(canvas, "Bar", At({100, 200}, {400, 40})).GetComponent<Image>();
        bar.type = c.type;
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.SetFillAmount(0.25f);
        const auto quads = PaintedQuads(w.ui);
        // Asserted, not just expected, since quads[0] is read next.
        ASSERT_EQ(quads.size(), 1u);
        ExpectRect(quads[0].rect, c.expected);
    }
}
