/*
 * Checks where elements land on the screen, in pixels with the origin at the bottom left and y
 * pointing up. Each test builds a canvas in code, places elements by anchors, pivot, position and
 * size, and compares ScreenRect with numbers worked out by hand. The first two cover placement,
 * nesting and node scale, the next two how the canvas scales to other screen shapes, and the last
 * two safe area insets and how soon a change can be read.
 */
#include "tests/engine/ui/UiTestWorld.h"
#include <cmath>

using namespace ui_test;
using engine::Rect;
using engine::UiRect;

// The size is the anchor span times the parent's size plus the size value. The pivot sits at its
// own fraction between the anchors, moved by the position, and the corner lies pivot * size before
// it. For the bar along the top: width 1920 - 100 = 1820, x = 960 - 910 = 50, y = 1080 - 10 - 60 =
// 1010.
TEST(UiRect, AnchorsPivotPositionAndSizeAtTheReferenceScreen) {
    struct Case {
        const char* what;
        Placement p;
        Rect expected;
    };
    const Case cases[] = {
        {"centred, offset", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}}, {960, 440, 200, 100}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20, 1900, 1040}},
        {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}}, {20, 1000, 100, 50}},
        {"bottom-right corner", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {300, 80}}, {1610, 10, 300, 80}},
        {"bar along the top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-100, 60}}, {50, 1010, 1820, 60}},
        {"middle half of the width", {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}}, {480, 520, 960, 40}},
        {"off-centre pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.8f}, {0, 0}, {100, 100}}, {940, 460, 100, 100}},
    };
    for (const Case& c : cases) {
        UiWorld w;
        engine::GameObject& canvas = w.AddCanvas("Canvas");
        engine::GameObject& e = w.AddElement(canvas, "E", c.p);
        SCOPED_TRACE(c.what);
        ExpectRect(UiRect::Of(e)->ScreenRect(), c.expected);
    }
}

TEST(UiRect, ChildrenLayOutInTheirParentAndNodeScaleKeepsThePivotStill) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& panel = w.AddElement(canvas, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}});
    // An object without a UiRect in between places nothing: its child uses the panel.
    engine::GameObject& folder = w.world.BaseScene().CreateObject("Folder", &panel);
    // The panel covers (10, 20) to (1910, 1060), so its top-right corner less 5 and less the 50 of
    // the size gives (1855, 1005).
    engine::GameObject& corner = w.AddElement(folder, "Corner", {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}});
    engine::GameObject& half = w.AddElement(panel, "LeftHalf", {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    ExpectRect(UiRect::Of(corner)->ScreenRect(), {1855, 1005, 50, 50});
    ExpectRect(UiRect::Of(half)->ScreenRect(), {10, 20, 950, 1040});

    engine::GameObject& box = w.AddElement(canvas, "Box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}});
    engine::GameObject& badge = w.AddElement(box, "Badge", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 10}});
    // This goes to the node and not through a UiRect setter, and the result is read after a frame.
    box.GetNode().SetLocalScale({2, 2, 1});
    w.Step();
    // Doubled about its pivot (1060, 490); the badge stays on the box's top-right corner, doubled.
    ExpectRect(UiRect::Of(box)->ScreenRect(), {860, 390, 400, 200});
    // The box's top-right corner is now (1260, 590), and the badge's doubled 40 by 20 hangs down
    // and left from it.
    ExpectRect(UiRect::Of(badge)->ScreenRect(), {1220, 570, 40, 20});
    // The parent's scale reaches the child, whose own node was not scaled.
    EXPECT_NEAR(UiRect::Of(badge)->PixelScale().x, 2.0f, 1e-6f);
}

TEST(UiRect, ScalerMatchesWidthOrHeightInLogSpace) {
    struct Case {
        int width, height;
        float match;
    };
    // On 1080x1920 the ratios are 0.5625 and 1.7778: match 0 takes the first, match 1 the second,
    // and 0.5 gives sqrt(0.5625 * 1.7778) = 1. On 3840x2160 both ratios are 2, so the weight does
    // not matter.
    const Case cases[] = {{2400, 1080, 0.5f}, {1280, 720, 0.5f}, {1080, 1920, 0.0f}, {1080, 1920, 1.0f},
                          {1080, 1920, 0.5f}, {2400, 1080, 1.0f}, {3840, 2160, 0.25f}};
    for (const Case& c : cases) {
        UiWorld w;
        w.ui.SetScreenSize(c.width, c.height);
        engine::GameObject& canvas = w.AddCanvas("Canvas");
        // The mode is set here because the weight has no say in Expand, which the next test gets
        // without setting a mode.
        canvas.GetComponent<engine::Canvas>()->screenMatchMode = engine::Canvas::ScreenMatchMode::MatchWidthOrHeight;
        canvas.GetComponent<engine::Canvas>()->matchWidthOrHeight = c.match;
        engine::GameObject& full = w.AddElement(canvas, "Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        engine::GameObject& topRight = w.AddElement(canvas, "TopRight", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
        engine::GameObject& bottomLeft = w.AddElement(canvas, "BottomLeft", {{0, 0}, {0, 0}, {0, 0}, {20, 20}, {100, 50}});
        // The weighted geometric mean of the two ratios.
        const float s = std::pow(c.width / 1920.0f, 1.0f - c.match) * std::pow(c.height / 1080.0f, c.match);
        const float W = float(c.width), H = float(c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        EXPECT_NEAR(canvas.GetComponent<engine::Canvas>()->ScaleFactor(), s, 1e-5f);
        ExpectRect(UiRect::Of(full)->ScreenRect(), {0, 0, W, H}, 1e-2f);
        // 20 units of margin and the size of 100 by 50 are all scaled, hence 120 * s from the
        // right edge and 70 * s from the top.
        ExpectRect(UiRect::Of(topRight)->ScreenRect(), {W - 120 * s, H - 70 * s, 100 * s, 50 * s}, 1e-2f);
        ExpectRect(UiRect::Of(bottomLeft)->ScreenRect(), {20 * s, 20 * s, 100 * s, 50 * s}, 1e-2f);
    }
}

TEST(UiRect, ExpandScalerKeepsTheWholeReferenceAreaOnEveryShape) {
    // The smaller ratio wins, so the reference area always fits and the canvas grows along the longer side.
    struct Case {
        int width, height;
        float scale, canvasWidth, canvasHeight;
    };
    // For 1024x768 the ratios are 0.5333 and 0.7111; the smaller makes the canvas 1024 / 0.5333 =
    // 1920 wide and 768 / 0.5333 = 1440 high.
    const Case cases[] = {{1024, 768, 1024 / 1920.0f, 1920, 1440}, {1280, 720, 2 / 3.0f, 1920, 1080},
                          {2340, 1080, 1.0f, 2340, 1080},         {2560, 1080, 1.0f, 2560, 1080},
                          {1080, 1920, 0.5625f, 1920, 3413.33f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        UiWorld w;
        w.ui.SetScreenSize(c.width, c.height);
        engine::GameObject& canvas = w.AddCanvas("Canvas");
        engine::GameObject& topRight = w.AddElement(canvas, "TopRight", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
        const engine::Canvas& k = *canvas.GetComponent<engine::Canvas>();
        EXPECT_NEAR(k.ScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(k.Size().x, c.canvasWidth, 0.5f);
        EXPECT_NEAR(k.Size().y, c.canvasHeight, 0.5f);
        const float s = c.scale;
        ExpectRect(UiRect::Of(topRight)->ScreenRect(), {c.width - 120 * s, c.height - 70 * s, 100 * s, 50 * s}, 1e-2f);
    }
}

TEST(UiRect, SafeAreaInsetsMoveControlsButNotBackdrops) {
    UiWorld w;
    // This height gives a scale of 1, so insets in pixels and positions in canvas units can simply
    // be added below.
    w.ui.SetScreenSize(2340, 1080);
    w.ui.SetSafeAreaInsets({96, 10, 120, 40});  // left, top, right, bottom
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& backdrop = w.AddPanel(canvas, "Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Placed exactly like Backdrop but without an Image: Backdrop is expected to reach the screen
    // edges, this one to stay inside the insets.
    engine::GameObject& controls = w.AddElement(canvas, "Controls", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    engine::GameObject& pause = w.AddElement(controls, "Pause", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
    engine::GameObject& stick = w.AddPanel(canvas, "Stick", {{0, 0}, {0, 0}, {0, 0}, {20, 20}, {100, 100}});
    // A full-screen card: its dimming fills the screen, its close button keeps clear of the notch.
    engine::GameObject& close = w.AddPanel(backdrop, "Close", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
    engine::GameObject& dimming = w.AddPanel(backdrop, "Dimming", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    w.Step();
    // Its parent fills the whole screen, yet the right inset of 120 and the top inset of 10 still
    // count for it.
    ExpectRect(UiRect::Of(close)->ScreenRect(), {2340 - 120 - 20 - 100, 1080 - 10 - 20 - 50, 100, 50}, 1e-2f);
    ExpectRect(UiRect::Of(dimming)->ScreenRect(), {0, 0, 2340, 1080}, 1e-2f);
    ExpectRect(UiRect::Of(backdrop)->ScreenRect(), {0, 0, 2340, 1080}, 1e-2f);
    ExpectRect(UiRect::Of(controls)->ScreenRect(), {96, 40, 2340 - 96 - 120, 1080 - 10 - 40}, 1e-2f);
    // Same place as Close, although its parent is already inset: the insets must not be applied
    // twice.
    ExpectRect(UiRect::Of(pause)->ScreenRect(), {2340 - 120 - 20 - 100, 1080 - 10 - 20 - 50, 100, 50}, 1e-2f);
    ExpectRect(UiRect::Of(stick)->ScreenRect(), {96 + 20, 40 + 20, 100, 100}, 1e-2f);

    // A negative inset counts as zero; taken as it is, it would put the stick at x 15.
    w.ui.SetSafeAreaInsets({-5, 0, 0, 0});  // nothing to keep clear
    ExpectRect(UiRect::Of(stick)->ScreenRect(), {20, 20, 100, 100}, 1e-2f);
}

TEST(UiRect, ChangesShowAtOnceWithinTheFrame) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& parent = w.AddElement(canvas, "Parent", At({100, 100}, {400, 400}));
    engine::GameObject& child = w.AddElement(parent, "Child", At({10, 10}, {50, 50}));
    UiRect& p = *UiRect::Of(parent);
    UiRect& c = *UiRect::Of(child);
    ExpectRect(c.ScreenRect(), {110, 110, 50, 50});
    // Moving the parent moves the child, read in the same frame.
    p.SetAnchoredPosition({200, 100});
    ExpectRect(c.ScreenRect(), {210, 110, 50, 50});
    c.SetSizeDelta({70, 20});
    ExpectRect(c.ScreenRect(), {210, 110, 70, 20});
    // Half the reference size in both directions, so the scale is 0.5 and (210, 110, 70, 20)
    // halves.
    w.ui.SetScreenSize(960, 540);
    ExpectRect(c.ScreenRect(), {105, 55, 35, 10});
    // A new parent shows by the next frame.
    w.ui.SetScreenSize(1920, 1080);
    // The child keeps its own position and size, so its (10, 10) now counts from the canvas corner
    // instead of the old parent's.
    child.GetNode().SetParent(&canvas.GetNode(), false);
    w.Step();
    ExpectRect(c.ScreenRect(), {10, 10, 70, 20});
}
