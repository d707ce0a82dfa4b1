// A world with input and the UI service, helpers to build canvases and elements in code, and a
// reader for what the UI paints, for the UI tests.
#pragma once
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui_test {

inline constexpr double kStep = 1.0 / 50.0;

struct Placement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
};

/// A placement of `size` whose bottom-left corner is at `corner` in canvas units.
inline Placement At(glm::vec2 corner, glm::vec2 size) { return {{0, 0}, {0, 0}, {0, 0}, corner, size}; }

struct UiWorld {
    engine::World world;
    engine::Input input;
    engine::UiSystem ui{world};

    UiWorld() { world.SetService<engine::Input>(&input); }
    // Components still enabled when the world goes must not find an input that is already gone.
    ~UiWorld() { world.SetService<engine::Input>(nullptr); }

    engine::GameObject& AddCanvas(const std::string& name, int sortingOrder = 0) {
        engine::GameObject& o = world.BaseScene().CreateObject(name);
        o.AddComponent<engine::UiRect>();
        o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
        return o;
    }

    engine::GameObject& AddElement(engine::GameObject& parent, const std::string& name, const Placement& p) {
        engine::GameObject& o = world.BaseScene().CreateObject(name, &parent);
        auto& rect = o.AddComponent<engine::UiRect>();
        rect.SetAnchors(p.anchorMin, p.anchorMax);
        rect.SetPivot(p.pivot);
        rect.SetAnchoredPosition(p.position);
        rect.SetSizeDelta(p.size);
        return o;
    }

    /// An element with a plain image in `color`.
    engine::GameObject& AddPanel(engine::GameObject& parent, const std::string& name, const Placement& p,
                                 engine::Color color = engine::Color::White()) {
        engine::GameObject& o = AddElement(parent, name, p);
        o.AddComponent<engine::Image>().color = color;
        return o;
    }

    /// A panel with a button counting its clicks.
    engine::Button& AddButton(engine::GameObject& parent, const std::string& name, const Placement& p, int* clicks) {
        engine::GameObject& o = AddPanel(parent, name, p);
        auto& button = o.AddComponent<engine::Button>();
        if (clicks) button.onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }

    /// One frame: input starts, `events` deliver this frame's device events, the world runs.
    template <class Events>
    void Step(Events&& events) {
        input.BeginFrame();
        events();
        world.Frame(kStep);
    }
    void Step() {
        input.BeginFrame();
        world.Frame(kStep);
    }

    /// A finger pressing at `at` in one frame and lifting in the next.
    void Tap(glm::vec2 at, int finger = 0) {
        Step([&] { input.TouchDown(finger, at); });
        Step([&] { input.TouchUp(finger); });
    }
};

/// One solid rectangle as painted: its screen rectangle and RGBA colour bytes.
struct PaintedQuad {
    engine::Rect rect;
    uint8_t r, g, b, a;
};

/// Reads back the quads of a paint made only of unfilled plain rectangles (four vertices each).
inline std::vector<PaintedQuad> PaintedQuads(engine::UiSystem& ui) {
    engine::UiDrawList list(nullptr);
    ui.Paint(list);
    std::vector<PaintedQuad> out;
    const auto& v = list.Vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const uint32_t c = v[i].color;
        out.push_back({engine::Rect::FromMinMax(v[i].position, v[i + 2].position), uint8_t(c & 0xff),
                       uint8_t((c >> 8) & 0xff), uint8_t((c >> 16) & 0xff), uint8_t(c >> 24)});
    }
    return out;
}

inline void ExpectRect(const engine::Rect& actual, const engine::Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

} // namespace ui_test
