// The penalty kicks of the shipped garden level: attempts decided by the goal and miss volumes or
// left to the reset, the ten marks, and the decision taken only at the tenth attempt.
#include "engine/anim/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenPlayer.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/props/KickBall.h"
#include "tests/game/props/HouseLevelWorld.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using house_test::HouseLevel;

constexpr const char* kKicks = "Activities/PenaltyKicks/Kicks";

struct Garden : HouseLevel {
    game::KickBall& kick;
    Garden() : HouseLevel(2), kick(Get<game::KickBall>(std::string(kKicks) + "/Aim")) {}

    bool MarkShown(int attempt, int child) const {
        engine::GameObject* mark = Find(std::string(kKicks) + "/UI/Marks/Mark" + std::to_string(attempt));
        engine::Node* c = mark ? mark->GetNode().GetChild(child) : nullptr;
        return c && c->GetGameObject().ActiveSelf();
    }
    bool Completed() const { return Shown("HUD/CompletePanel"); }
    bool Failed() const { return Shown("HUD/FailedPanel"); }
    void AimAt(float yawDegrees, float pitchDegrees = 0.0f) {
        kick.GetNode().SetLocalRotation(engine::Mathf::Euler(pitchDegrees, yawDegrees, 0.0f));
    }
    engine::Rigidbody& Ball() const { return Get<engine::Rigidbody>(std::string(kKicks) + "/Ball"); }
    engine::Color AimColour() const { return Get<engine::Image>(std::string(kKicks) + "/UI/AimPanel/AimMark").color; }
};

TEST(KickBall, NothingIsDecidedBeforeTheTenthAttemptAndEachAttemptCountsOnce) {
    // G: the goal volume's call; M: a miss volume's call; U: neither, so the reset 6 s after the kick
    // decides it as a miss. The ball is only lifted (no kick force), so no volume is reached by itself.
    struct Case {
        const char* attempts;
        bool completes;
    };
    const Case cases[] = {
        {"GGGGGMMMMM", true},   // five early goals, then 5 of 10
        {"GGGGMMMMMM", false},  // 4 of 10
        {"UUUUUUGGGG", false},  // six misses by reset, the tenth decided by a goal
        {"GUGUGUGUGU", true},   // the tenth decided by its reset
    };
    for (const Case& c : cases) {
        Garden g;
        g.kick.kickForce = 0.0f;
        int goals = 0, misses = 0;
        for (int i = 0; i < 10; ++i) {
            const char outcome = c.attempts[i];
            g.kick.KickBallF();
            g.Seconds(0.3);
            if (outcome == 'G') g.kick.Goalll();
            if (outcome == 'M') g.kick.NoGoalll();
            g.Seconds(5.5); // the reset is due 6 s after the kick
            EXPECT_FALSE(g.MarkShown(i + 1, 1) && outcome == 'U') << c.attempts << ": an undecided attempt is marked before its reset";
            g.Seconds(0.5);
            (outcome == 'G' ? goals : misses)++;
            EXPECT_TRUE(g.MarkShown(i + 1, outcome == 'G' ? 0 : 1)) << c.attempts << " attempt " << i + 1;
            EXPECT_FALSE(g.MarkShown(i + 1, outcome == 'G' ? 1 : 0)) << c.attempts << " attempt " << i + 1;
            EXPECT_EQ(g.kick.OnTarget, goals) << c.attempts << " attempt " << i + 1;
            EXPECT_EQ(g.kick.OffTarget, misses) << c.attempts << " attempt " << i + 1;
            if (i < 9) {
                EXPECT_FALSE(g.Completed() || g.Failed()) << c.attempts << ": decided after attempt " << i + 1;
            }
        }
        EXPECT_EQ(g.Completed(), c.completes) << c.attempts;
        EXPECT_EQ(g.Failed(), !c.completes) << c.attempts;
        EXPECT_EQ(HouseLevel::Lines("PenaltyKicks Activity Completed"), c.completes ? 1 : 0) << c.attempts;
    }
}

TEST(KickBall, TheRealBallScoresThroughTheGoalVolumeMissesWideAndIsPutBackWithItsPunch) {
    Garden g;
    const glm::vec3 spot = g.Ball().GetNode().Position();
    auto& goalBox = g.Get<engine::BoxCollider>(std::string(kKicks) + "/goal");

    g.AimAt(0.0f);
    g.Frames(2);
    EXPECT_GT(g.AimColour().g, 0.99f);
    EXPECT_LT(g.AimColour().r, 0.01f) << "green while the aim line meets the goal";
    g.kick.KickBallF();
    EXPECT_FALSE(g.Ball().isKinematic);
    g.Seconds(2.0);
    EXPECT_EQ(g.kick.OnTarget, 1);
    EXPECT_TRUE(g.MarkShown(1, 0));
    EXPECT_FALSE(goalBox.Enabled()) << "the goal volume closes behind a goal";
    g.Seconds(4.1);
    EXPECT_TRUE(g.Ball().isKinematic);
    EXPECT_LT(glm::length(g.Ball().GetNode().Position() - spot), 1e-3f) << "back on the spot";
    EXPECT_TRUE(goalBox.Enabled());
    EXPECT_TRUE(g.Get<engine::TweenPlayer>(std::string(kKicks) + "/Ball").IsPlaying("kick"));
    EXPECT_EQ(g.kick.OffTarget, 0) << "a goal is not counted again as a miss by its reset";
    EXPECT_TRUE(g.Shown(std::string(kKicks) + "/UI/AimPanel"));

    g.AimAt(-18.0f);
    g.Frames(2);
    EXPECT_GT(g.AimColour().r, 0.99f) << "yellow while it meets anything else";
    g.kick.KickBallF();
    g.Seconds(0.8);
    EXPECT_TRUE(g.MarkShown(2, 1)) << "the wide kick crossed a miss volume";
    EXPECT_TRUE(g.Get<engine::ParticleSystem>(std::string(kKicks) + "/MissFx").IsAlive());
    g.Seconds(5.3);
    EXPECT_EQ(g.kick.OffTarget, 1);

    // Pointed at the sky the aim line meets nothing and the mark keeps its last colour.
    g.AimAt(0.0f, -80.0f);
    g.Frames(2);
    EXPECT_GT(g.AimColour().r, 0.99f);
}

TEST(KickBall, TheKickParameterIsTrueForOneSecond) {
    Garden g;
    g.kick.kickForce = 0.0f;
    engine::Animator* cat = game::GameManager::Instance()->CurrentPlayer.Get();
    ASSERT_NE(cat, nullptr);
    EXPECT_FALSE(cat->GetBool("kick"));
    g.kick.KickBallF();
    g.Frames(1);
    EXPECT_TRUE(cat->GetBool("kick"));
    g.Seconds(0.9);
    EXPECT_TRUE(cat->GetBool("kick"));
    g.Seconds(0.2);
    EXPECT_FALSE(cat->GetBool("kick"));
}

TEST(KickBall, NoKickPastTheTenthAndNoDecisionOutsideAnAttempt) {
    Garden g;
    g.kick.kickForce = 0.0f;
    g.kick.Goalll(); // nothing kicked yet
    EXPECT_EQ(g.kick.OnTarget, 0);
    for (int i = 0; i < 10; ++i) {
        g.kick.KickBallF();
        g.Seconds(0.2);
        g.kick.Goalll();
        g.kick.Goalll();   // the ball bouncing about in the net
        g.kick.NoGoalll(); // and on out into a miss volume
        g.Seconds(6.0);
    }
    EXPECT_EQ(g.kick.OnTarget, 10);
    EXPECT_EQ(g.kick.OffTarget, 0);
    EXPECT_EQ(HouseLevel::Lines("PenaltyKicks Activity Completed"), 1);
    g.kick.KickBallF(); // an eleventh kick: every mark is used
    g.Seconds(6.5);
    EXPECT_EQ(g.kick.GoalNbr, 10);
    EXPECT_TRUE(g.Ball().isKinematic) << "the ball was not kicked";
    EXPECT_EQ(HouseLevel::Lines("PenaltyKicks Activity Completed"), 1);
}

} // namespace
