// The trailing chain on a small tail: it lags a turn of its body and settles, looks the same at 20 to
// 120 frames a second, stays finite and within its limit at a long frame, keeps out of teleports and
// pauses, and never piles its lag onto joints no animation rewrites.
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ik/TrailChain.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

// A body at the origin with a three-joint tail standing up from it, 0.1 m a segment.
struct Tail {
    World world;
    GameObject* body = nullptr;
    Node *a = nullptr, *b = nullptr, *c = nullptr, *tip = nullptr;
    TrailChain* chain = nullptr;

    Node* Add(const char* name, Node* parent, glm::vec3 local) {
        GameObject& o = world.BaseScene().CreateObject(name, &parent->GetGameObject());
        o.GetNode().SetLocalPosition(local);
        return &o.GetNode();
    }
    Tail() {
        body = &world.BaseScene().CreateObject("Body");
        a = Add("A", &body->GetNode(), {0, 0.2f, -0.2f});
        b = Add("B", a, {0, 0.1f, 0});
        c = Add("C", b, {0, 0.1f, 0});
        tip = Add("Tip", c, {0, 0.1f, 0});
        chain = &body->AddComponent<TrailChain>();
        chain->joints = {a, b, c};
        chain->Awake();
    }
    /// Degrees between where the last joint points and where the unlagged pose would put it.
    float TipLag() const {
        const glm::vec3 now = c->Rotation() * glm::vec3(0, 1, 0);
        const glm::vec3 posed = body->GetNode().Rotation() * glm::vec3(0, 1, 0);
        return Mathf::Angle(now, posed);
    }
};

/// Lag of the tip every 0.1 s for two seconds while the body swings 60 degrees about Z in a sixth of
/// a second and then holds still.
std::vector<float> TurnResponse(float dt) {
    Tail t;
    for (int i = 0; i < 10; ++i) t.chain->Step(dt);  // at rest
    std::vector<float> lag;
    const int perSample = static_cast<int>(std::lround(0.1f / dt));
    int frame = 0;
    for (int s = 0; s < 20; ++s) {
        for (int i = 0; i < perSample; ++i) {
            t.body->GetNode().SetRotation(Mathf::Euler(0, 0, std::min(60.0f, 360.0f * dt * static_cast<float>(++frame))));
            t.chain->Step(dt);
        }
        lag.push_back(t.TipLag());
    }
    return lag;
}

} // namespace

TEST(TrailChain, ATurnOfTheBodyIsTrailedAndSettlesAlikeAtEveryFrameRate) {
    const std::vector<float> reference = TurnResponse(1.0f / 120.0f);
    EXPECT_GT(*std::max_element(reference.begin(), reference.begin() + 4), 15.0f) << "the tip lags the turn";
    EXPECT_LT(reference.back(), 1.0f) << "and settles on the pose";
    for (float fps : {20.0f, 30.0f, 60.0f}) {
        const std::vector<float> lag = TurnResponse(1.0f / fps);
        for (size_t i = 0; i < lag.size(); ++i) {
            ASSERT_TRUE(std::isfinite(lag[i])) << fps << " fps";
            EXPECT_NEAR(lag[i], reference[i], 4.0f) << fps << " fps, at " << (i + 1) * 0.1f << " s";
        }
    }
}

TEST(TrailChain, ALongFrameStaysFiniteAndWithinTheLimit) {
    Tail t;
    t.chain->maxAngle = 40.0f;
    t.chain->Step(0.02f);
    for (int i = 0; i < 8; ++i) {
        // The body spins half a turn each frame and each frame lasts half a second.
        t.body->GetNode().SetRotation(Mathf::Euler(0, 0, (i % 2) ? 0.0f : 179.0f));
        t.chain->Step(0.5f);
        for (Node* n : {t.a, t.b, t.c}) {
            const glm::vec3 d = n->Rotation() * glm::vec3(0, 1, 0);
            ASSERT_TRUE(std::isfinite(d.x + d.y + d.z));
            const glm::vec3 posed = (n->Parent()->Rotation() * glm::quat(1, 0, 0, 0)) * glm::vec3(0, 1, 0);
            EXPECT_LE(Mathf::Angle(d, posed), 40.5f);
        }
    }
}

TEST(TrailChain, AStopSwingsTheTailOnAndATeleportOrAPauseDoesNot) {
    struct Case {
        const char* what;
        glm::vec3 jump;  // moved in one frame after a steady glide of 2 m/s along +Z
        float dt;
        bool swings;
    };
    const Case cases[] = {
        {"a sudden stop", {0, 0, 0}, 1.0f / 60.0f, true},
        {"a teleport", {0, 0, 8}, 1.0f / 60.0f, false},
        {"a paused frame", {0, 0, 0}, 0.0f, false},
    };
    for (const Case& c : cases) {
        Tail t;
        Node& body = t.body->GetNode();
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < 60; ++i) {
            body.SetPosition(body.Position() + glm::vec3(0, 0, 2.0f * dt));
            t.chain->Step(dt);
        }
        const float before = t.TipLag();
        body.SetPosition(body.Position() + c.jump);
        t.chain->Step(c.dt);
        // The body now stands still (or the game stays paused) for a few frames.
        float most = t.TipLag();
        for (int i = 0; i < 6; ++i) {
            t.chain->Step(c.dt);
            most = std::max(most, t.TipLag());
        }
        if (c.swings) EXPECT_GT(most, before + 5.0f) << c.what;
        else EXPECT_NEAR(most, before, 0.5f) << c.what;
    }
}

TEST(TrailChain, JointsNoAnimationRewritesDoNotPileUpTheLag) {
    Tail t;
    t.b->SetLocalRotation(Mathf::Euler(20, 0, 0));  // the pose of the middle joint, set once
    t.chain->Step(1.0f / 60.0f);
    t.body->GetNode().SetRotation(Mathf::Euler(0, 0, 40));
    for (int i = 0; i < 240; ++i) t.chain->Step(1.0f / 60.0f);
    // Settled, the chain shows its pose again, however many frames it re-read its own output.
    EXPECT_LT(Mathf::Angle(t.b->LocalRotation() * glm::vec3(0, 1, 0), Mathf::Euler(20, 0, 0) * glm::vec3(0, 1, 0)), 0.5f);
    t.chain->SetEnabled(false);
    EXPECT_LT(Mathf::Angle(t.b->LocalRotation() * glm::vec3(0, 1, 0), Mathf::Euler(20, 0, 0) * glm::vec3(0, 1, 0)), 1e-3f);
}
