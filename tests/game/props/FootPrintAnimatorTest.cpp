// The footprint waves: which footprints are lit, step by step, for a trail that restarts its waves
// and for one too short to restart them; and the waves ending with their object.
#include "game/props/FootPrintAnimator.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/game/props/PropsTestWorld.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

using game::FootPrintAnimator;
using props_test::PropsWorld;

namespace {

const engine::Color kRest{0.4f, 0.3f, 0.2f, 1.0f};
const engine::Color kLit{1.0f, 0.9f, 0.3f, 1.0f};

/// A trail of `count` footprints under one object; the prints nest (each under the one before) to
/// show that the whole hierarchy is walked in order.
struct Trail {
    PropsWorld w;
    engine::GameObject& root = w.Object("Trail");
    std::vector<engine::SpriteRenderer*> prints;
    FootPrintAnimator* animator = nullptr;

    Trail(int count, int nextRound) {
        engine::GameObject* parent = &root;
        for (int i = 0; i < count; ++i) {
            engine::GameObject& o = w.Object("Print" + std::to_string(i), {float(i), 0, 0}, i % 2 ? parent : &root);
            prints.push_back(&o.AddComponent<engine::SpriteRenderer>());
            parent = &o;
        }
        // An inactive print is not part of the trail.
        engine::GameObject& stored = w.Object("Stored", {}, &root);
        stored.SetActive(false);
        stored.AddComponent<engine::SpriteRenderer>();

        animator = &root.AddComponent<FootPrintAnimator>();
        animator->MainColor = kRest;
        animator->SecondaryColor = kLit;
        animator->NextRound = nextRound;
        w.Step(); // start
    }
    std::set<int> Lit() const {
        std::set<int> lit;
        for (size_t i = 0; i < prints.size(); ++i)
            if (prints[i]->color == kLit) lit.insert(int(i));
        return lit;
    }
};

} // namespace

TEST(FootPrintAnimator, WavesRestartEveryTwiceNextRoundSteps) {
    Trail t(5, 2);
    ASSERT_EQ(t.animator->Pair.size(), 5u);
    // Half a second per step; sampled in the middle of each step. The light pass reaching step 2 starts
    // a colour pass, whose step 2 starts the next light pass: a new wave every 4 steps, while the last
    // print of each wave stays lit until the colour pass behind it comes by.
    const std::vector<std::set<int>> expected{{0}, {1}, {2}, {3}, {0, 4}, {1, 4}, {2}, {3}, {0, 4}, {1, 4}, {2}, {3}};
    for (size_t step = 0; step < expected.size(); ++step) {
        t.w.RunUntil(0.25 + 0.5 * double(step));
        EXPECT_EQ(t.Lit(), expected[step]) << "step " << step;
    }
}

TEST(FootPrintAnimator, ATrailShorterThanNextRoundLightsOnceAndKeepsItsLastPrintLit) {
    Trail t(3, 8);
    t.w.RunUntil(1.1);
    EXPECT_EQ(t.prints[0]->color, kRest);
    EXPECT_EQ(t.prints[1]->color, kRest);
    EXPECT_EQ(t.prints[2]->color, kLit);
    t.w.RunUntil(20.0);
    EXPECT_EQ(t.Lit(), std::set<int>{2}) << "no second wave";
}

TEST(FootPrintAnimator, DeactivatingTheTrailEndsItsWavesForGood) {
    Trail t(5, 2);
    t.w.RunUntil(0.75);
    ASSERT_EQ(t.Lit(), std::set<int>{1});
    t.root.SetActive(false);
    t.w.Step();
    t.root.SetActive(true);
    t.w.RunUntil(6.0);
    EXPECT_EQ(t.Lit(), std::set<int>{1}) << "waves do not come back when the object does";
}
