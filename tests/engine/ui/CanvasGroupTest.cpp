/*
 * Checks how canvas groups pass alpha, interactability and ray blocking down the hierarchy, and
 * where that inheritance stops. Groups are attached to nested panels or buttons; the results are
 * then read as effective alphas, as painted quads, as raycast hits or as click counts. Being drawn
 * and being hit are tested as separate matters: something invisible can still take a pointer, and
 * something that cannot be clicked can still stop one.
 */
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace ui_test;
using engine::CanvasGroup;
using engine::Color;

namespace {

// Returns the new group so a caller can go on to change settings not covered by the parameters,
// such as interactable, blocksRaycasts or the enabled state.
CanvasGroup& AddGroup(engine::GameObject& o, float alpha, bool ignoreParents = false) {
    auto& g = o.AddComponent<CanvasGroup>();
    g.alpha = alpha;
    g.ignoreParentGroups = ignoreParents;
    return g;
}

// Rounds to the nearest byte with halves going up, so 0.5 gives 127.5 and then 128. Truncating
// would give 127 and miss the painted value.
int AlphaByte(float a) { return int(std::lround(a * 255.0f)); }

} // namespace

TEST(UiCanvasGroup, AlphaIsTheProductUpToAGroupThatIgnoresItsParents) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& outer = w.AddPanel(canvas, "Outer", At({0, 0}, {100, 100}), {1, 0, 0, 1});
    engine::GameObject& middle = w.AddPanel(outer, "Middle", At({0, 0}, {100, 100}), {0, 1, 0, 1});
    engine::GameObject& inner = w.AddPanel(middle, "Inner", At({0, 0}, {100, 100}), {0, 0, 1, 0.5f});
    engine::GameObject& reset = w.AddPanel(inner, "Reset", At({0, 0}, {100, 100}), {1, 1, 0, 1});
    engine::GameObject& leaf = w.AddPanel(reset, "Leaf", At({0, 0}, {100, 100}), {0, 1, 1, 1});
    AddGroup(outer, 0.5f);
    AddGroup(middle, 0.8f);
    AddGroup(reset, 0.6f, true);
    AddGroup(leaf, 0.5f);
    // A disabled group counts for nothing.
    AddGroup(inner, 0.1f).SetEnabled(false);

    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(outer), 0.5f, 1e-6f);
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(inner), 0.4f, 1e-6f);
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(reset), 0.6f, 1e-6f);
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(leaf), 0.3f, 1e-6f);

    // What is painted carries the same alphas times each image's own.
    const auto quads = PaintedQuads(w.ui);
    // One quad for each panel, parents before children, so the index follows the nesting from
    // Outer at 0 to Leaf at 4. The count is asserted because the lines below index up to 4.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].a, AlphaByte(0.5f));
    EXPECT_EQ(quads[1].a, AlphaByte(0.4f));
    // Inner's own colour has alpha 0.5, which multiplies with the inherited 0.4 to 0.2, or byte
    // 51.
    EXPECT_EQ(quads[2].a, AlphaByte(0.4f * 0.5f));
    EXPECT_EQ(quads[3].a, AlphaByte(0.6f));
    EXPECT_EQ(quads[4].a, AlphaByte(0.3f));
}

TEST(UiCanvasGroup, AZeroAlphaAncestorHidesItsSubtreeUnlessANestedCanvasStartsOver) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& hidden = w.AddPanel(canvas, "Hidden", At({0, 0}, {100, 100}), {1, 0, 0, 1});
    AddGroup(hidden, 0.0f);
    // Its group has alpha 1 and ignores its parents, and still it is not painted: a zero alpha
    // above cuts off the whole subtree, whatever the groups inside it say.
    engine::GameObject& ignoring = w.AddPanel(hidden, "Ignoring", At({0, 0}, {50, 50}), {0, 1, 0, 1});
    AddGroup(ignoring, 1.0f, true);
    engine::GameObject& nested = w.AddPanel(hidden, "Nested", At({0, 0}, {40, 40}), {0, 0, 1, 1});
    AddGroup(nested, 1.0f, true);
    // The canvas is what sets this panel apart from Ignoring, whose group has the same settings.
    // It makes the panel start over and be drawn.
    nested.AddComponent<engine::Canvas>();
    engine::GameObject& visible = w.AddPanel(canvas, "Visible", At({200, 0}, {10, 10}), {1, 1, 1, 1});

    const auto quads = PaintedQuads(w.ui);
    ASSERT_EQ(quads.size(), 2u) << "only the nested canvas and the sibling draw";
    EXPECT_EQ(quads[0].b, 255);
    EXPECT_EQ(quads[0].a, 255);
    EXPECT_EQ(quads[1].r, 255);
    EXPECT_EQ(quads[1].g, 255);
    (void)visible;

    // Not drawn is not gone: all of it still takes pointer hits, top-most first.
    EXPECT_EQ(w.ui.Raycast({75, 75}), hidden.GetComponent<engine::Image>());
    // The squares are 100, 50 and 40 wide from the same corner, so 75,75 lies in Hidden alone,
    // 45,45 also in Ignoring, and 30,30 in all three, where the last sibling wins.
    EXPECT_EQ(w.ui.Raycast({45, 45}), ignoring.GetComponent<engine::Image>());
    EXPECT_EQ(w.ui.Raycast({30, 30}), nested.GetComponent<engine::Image>());
}

TEST(UiCanvasGroup, BlocksRaycastsDecidesWhetherPointersReachWhatIsBelow) {
    struct Case {
        const char* what;
        float coverAlpha;
        bool coverBlocks;
        bool groupOnParent;  // the group sits on an ancestor of the cover, not on the cover itself
        int clicksBelow;
    };
    const Case cases[] = {
        {"opaque cover blocks", 1.0f, true, false, 0},
        {"invisible cover still blocks", 0.0f, true, false, 0},
        {"cover that lets rays through", 1.0f, false, false, 1},
        {"ancestor group lets rays through", 1.0f, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        engine::GameObject& canvas = w.AddCanvas("Canvas");
        int below = 0, coverClicks = 0;
        // Spans 100 to 300 both ways and lies wholly under the cover's 0 to 400, so the touch at
        // 150,150 is over both and the group alone decides who gets it.
        w.AddButton(canvas, "Below", At({100, 100}, {200, 200}), &below);
        engine::GameObject& holder = w.AddElement(canvas, "Holder", At({0, 0}, {1920, 1080}));
        engine::Button& cover = w.AddButton(holder, "Cover", At({0, 0}, {400, 400}), &coverClicks);
        CanvasGroup& g = AddGroup(c.groupOnParent ? holder : cover.GetGameObject(), c.coverAlpha);
        g.blocksRaycasts = c.coverBlocks;

        w.Step([&] { w.input.TouchDown(0, {150, 150}); });
        EXPECT_TRUE(w.ui.IsPointerOverUI(0)) << "the lower button is UI too";
        w.Step([&] { w.input.TouchUp(0); });
        EXPECT_EQ(below, c.clicksBelow);
        // A cover that blocks takes the click itself, even at alpha 0; one that lets rays through
        // gets none, so exactly one of the two counters moves in each case.
        EXPECT_EQ(coverClicks, c.coverBlocks ? 1 : 0);
    }
}

TEST(UiCanvasGroup, NonInteractableGroupStopsClicksButStillTakesTheHit) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    int below = 0, top = 0;
    w.AddButton(canvas, "Below", At({100, 100}, {200, 200}), &below);
    engine::GameObject& panel = w.AddElement(canvas, "Panel", At({0, 0}, {400, 400}));
    CanvasGroup& group = AddGroup(panel, 1.0f);
    group.interactable = false;
    engine::Button& button = w.AddButton(panel, "Top", At({0, 0}, {400, 400}), &top);

    // The button's own flag is untouched; the answer comes from the group on its parent panel.
    EXPECT_FALSE(button.IsInteractable());
    w.Step([&] { w.input.TouchDown(0, {150, 150}); });
    EXPECT_TRUE(w.ui.IsPointerOverUI(0));
    w.Step([&] { w.input.TouchUp(0); });
    EXPECT_EQ(top, 0);
    EXPECT_EQ(below, 0) << "the non-interactable button still stops the pointer";

    // A group below that ignores its parents makes the button interactable again.
    engine::GameObject& inner = w.AddElement(panel, "Inner", At({0, 0}, {400, 400}));
    // Inner comes after Top in the same panel, so its button lies in front. Both buttons share one
    // counter, which was still 0, so the 1 below has to come from this one.
    AddGroup(inner, 1.0f, true);
    engine::Button& again = w.AddButton(inner, "Again", At({0, 0}, {400, 400}), &top);
    EXPECT_TRUE(again.IsInteractable());
    w.Tap({150, 150});
    EXPECT_EQ(top, 1);
}
