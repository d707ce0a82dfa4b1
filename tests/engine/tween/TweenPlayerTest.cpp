// Tweens played by id on a node: what each kind does over its duration, delays, loops, and replay.
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/tween/TweenCodec.h"
#include "engine/tween/TweenPlayer.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using engine::TweenKind;
using engine::TweenDefinition;

// Drives a TweenPlayer through a real World in fixed frames of 0.02 s and reads the results back
// from the node it moves. A test builds a TweenWorld from its tween definitions, starts one by id,
// runs some seconds of frames and compares position, rotation or scale with values worked out by
// hand. The last two tests need no world: they call the easing functions and the scene file codec
// directly.
constexpr double kFrame = 1.0 / 50.0;

struct TweenWorld {
    engine::World world;
    engine::GameObject* object = nullptr;
    engine::TweenPlayer* tweens = nullptr;

    // The order matters: the node is placed and the definitions are handed over before the first
    // frame starts the component. Tests call Play only after that frame, so their timing begins at
    // the first Run.
    explicit TweenWorld(std::vector<TweenDefinition> definitions, glm::vec3 at = glm::vec3(0.0f)) {
        object = &world.BaseScene().CreateObject("Thing");
        object->GetNode().SetLocalPosition(at);
        tweens = &object->AddComponent<engine::TweenPlayer>();
        tweens->Tweens = std::move(definitions);
        world.Frame(kFrame); // starts it
    }
    // Rounds to whole frames because the quotient may land a hair below the intended number, and a
    // plain cast would then drop a frame. Run(0.5) gives 25 frames.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) world.Frame(kFrame);
    }
    const engine::Node& Node() const { return object->GetNode(); }
};

// Linear easing keeps the expected values simple: half the duration means half the distance. Tests
// set delay, loops or path on the returned definition.
TweenDefinition MakeTween(const std::string& id, TweenKind kind, glm::vec3 to, float duration = 1.0f) {
    TweenDefinition s;
    s.Id = id;
    s.Kind = kind;
    s.To = to;
    s.Duration = duration;
    s.Ease = engine::Ease::Linear;
    return s;
}

// The tolerance absorbs the float error that builds up over many frames. It applies to each
// component separately, and a miss doesn't stop the test.
void ExpectNear(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(TweenPlayer, EachKindReachesItsEndAndPunchesComeBack) {
    struct Case {
        const char* what;
        TweenDefinition definition;
        // For the two punch kinds halfway is not compared; those rows only check that the value is
        // away from end at that moment.
        glm::vec3 halfway, end; // position, Euler degrees or scale, by kind
    };
    TweenDefinition relative = MakeTween("go", TweenKind::Move, {0, 0, 2});
    relative.Relative = true;
    TweenDefinition spin = MakeTween("go", TweenKind::Rotate, {0, 90, 0});
    spin.Relative = true;
    // Three swings: half way through, the punch is at the far end of its second swing.
    TweenDefinition punchScale = MakeTween("go", TweenKind::PunchScale, {0.5f, 0.5f, 0.5f});
    punchScale.Vibrato = 3;
    TweenDefinition punchMove = MakeTween("go", TweenKind::PunchPosition, {0, 1, 0});
    punchMove.Vibrato = 3;
    // The node starts at (2, 2, 0), so the absolute move to (4, 0, 0) passes (3, 1, 0), while the
    // relative one adds half of (0, 0, 2) and passes (2, 2, 1). Scale starts at 1, so going to 3
    // passes 2. A punch has its starting value as its end.
    const Case cases[] = {
        {"move to a point", MakeTween("go", TweenKind::Move, {4, 0, 0}), {3, 1, 0}, {4, 0, 0}},
        {"move by an offset", relative, {2, 2, 1}, {2, 2, 2}},
        {"turn by 90 degrees", spin, {0, 45, 0}, {0, 90, 0}},
        {"scale", MakeTween("go", TweenKind::Scale, {3, 3, 3}), {2, 2, 2}, {3, 3, 3}},
        {"punch the scale", punchScale, {1, 1, 1}, {1, 1, 1}},
        {"punch the position", punchMove, {2, 2, 0}, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        // A new world for each row, so completion counts and node state start afresh.
        TweenWorld w({c.definition}, glm::vec3(2, 2, 0));
        w.tweens->Play("go");
        w.Run(0.5);
        // Captures by reference, so each call reads the node as it is at that moment; the kind
        // decides which part of the transform is compared.
        auto read = [&]() {
            switch (c.definition.Kind) {
            case TweenKind::Rotate: return w.Node().LocalEulerAngles();
            case TweenKind::Scale:
            case TweenKind::PunchScale: return w.Node().LocalScale();
            default: return w.Node().LocalPosition();
            }
        };
        if (c.definition.Kind != TweenKind::PunchScale && c.definition.Kind != TweenKind::PunchPosition) ExpectNear(read(), c.halfway, c.what);
        else EXPECT_GT(glm::length(read() - c.end), 0.01f) << c.what << ": a punch moves away on the way";
        // Brings the total to 1.1 s for a tween of 1 s. The extra 0.1 s lets it finish even if the
        // summed frame times fall slightly short of the duration.
        w.Run(0.6);
        ExpectNear(read(), c.end, c.what);
        EXPECT_FALSE(w.tweens->IsPlaying("go")) << c.what;
        EXPECT_EQ(w.tweens->CompletedCount("go"), 1) << c.what;
    }
}

// The timeline is 0.5 s of delay and then 1 s of movement. At 0.4 s nothing has moved, at 1.0 s
// the move is half done at z 5, and at 1.6 s it has ended.
TEST(TweenPlayer, PlayByIdStartsOnlyThatIdAfterItsDelayAndLeavesAPlayingTweenAlone) {
    TweenDefinition late = MakeTween("late", TweenKind::Move, {0, 0, 10}, 1.0f);
    late.Delay = 0.5f;
    TweenWorld w({late, MakeTween("other", TweenKind::Scale, {2, 2, 2})});
    w.tweens->Play("late");
    w.Run(0.4);
    ExpectNear(w.Node().LocalPosition(), {0, 0, 0}, "still in its delay");
    ExpectNear(w.Node().LocalScale(), {1, 1, 1}, "another id is not played");
    w.Run(0.6); // half way through the move
    ExpectNear(w.Node().LocalPosition(), {0, 0, 5}, "half way");
    // A restart from here would show: after a new delay of 0.5 s only 0.1 s of movement would fit
    // in the next run, far short of z 10.
    w.tweens->Play("late"); // already playing: not restarted
    w.Run(0.6);
    ExpectNear(w.Node().LocalPosition(), {0, 0, 10}, "went on to the end");
    w.tweens->Play("nobody"); // an id no tween has is nothing
    EXPECT_FALSE(w.tweens->IsPlaying("late"));
}

// Play does three things depending on state: it starts an idle tween, leaves a running one alone
// and resumes a paused one. The step is relative, so the first play goes from x 0 to 1 and the
// second from 1 to 2.
TEST(TweenPlayer, AFinishedTweenPlaysAgainFromWhereTheNodeIsAndPauseHoldsIt) {
    TweenDefinition step = MakeTween("step", TweenKind::Move, {1, 0, 0});
    step.Relative = true;
    TweenWorld w({step});
    w.tweens->Play("step");
    w.Run(1.2);
    w.tweens->Play("step");
    w.Run(0.5);
    w.tweens->Pause("step");
    // A whole second passes while paused, longer than the 0.5 s the step still needs, so a pause
    // that failed to hold would end at x 2.
    w.Run(1.0);
    ExpectNear(w.Node().LocalPosition(), {1.5f, 0, 0}, "paused half way through the second step");
    w.tweens->Play("step"); // resumes, not restarts
    w.Run(0.6);
    ExpectNear(w.Node().LocalPosition(), {2, 0, 0}, "second step done");
    // No frame runs between this call and the check, so Rewind has to move the node itself. It
    // returns to x 1, the start of the latest play, not to x 0 where the first one began.
    w.tweens->Rewind("step");
    ExpectNear(w.Node().LocalPosition(), {1, 0, 0}, "rewound to where the second step began");
}

// Duration covers one pass over the path, so two yoyo loops take 4 s of tween time. The path
// starts at the node's own position, giving two legs of 2 units each, or 1 unit in 0.5 s.
TEST(TweenPlayer, YoyoLoopsGoThereAndBackAndSpeedScalesThePace) {
    TweenDefinition patrol = MakeTween("patrol", TweenKind::Move, {});
    patrol.Path = {{2, 0, 0}, {2, 0, 2}};
    patrol.Duration = 2.0f;
    patrol.Loops = 2;
    patrol.LoopType = engine::LoopType::Yoyo;
    patrol.OrientToPath = true;
    TweenWorld w({patrol});
    w.tweens->Play("patrol");
    w.Run(1.5); // three quarters of the way: half way along the second leg, heading +Z
    ExpectNear(w.Node().LocalPosition(), {2, 0, 1}, "on the second leg");
    EXPECT_NEAR(engine::Mathf::EulerAngles(w.Node().LocalRotation()).y, 0.0f, 0.5f) << "facing +Z";
    w.tweens->SetSpeed(2.0f);
    // Half a second at speed 2 adds 1 s, for 2.5 s in total. That is 0.5 s into the return pass, 1
    // unit back from (2, 0, 2), the same point as before but with the opposite heading.
    w.Run(0.5); // two seconds' worth at double pace: a quarter back along the first leg...
    ExpectNear(w.Node().LocalPosition(), {2, 0, 1}, "on its way back");
    EXPECT_NEAR(engine::Mathf::EulerAngles(w.Node().LocalRotation()).y, 180.0f, 0.5f) << "facing back the way it came";
    // Adds 2 s of tween time, reaching 4.5 s, which is past the end at 4 s. The count below is 1
    // because both loops belong to one play.
    w.Run(1.0);
    ExpectNear(w.Node().LocalPosition(), {0, 0, 0}, "two loops of a yoyo end where it began");
    EXPECT_EQ(w.tweens->CompletedCount("patrol"), 1);
}

TEST(TweenPlayer, EasingsStartAtZeroAndEndAtOne) {
    // Walks the enum's name table and casts the index to the value, so an easing added there is
    // covered too. This relies on the names standing in the order of enum values that count up
    // from 0.
    for (size_t i = 0; i < engine::EnumNames<engine::Ease>::names.size(); ++i) {
        const auto ease = static_cast<engine::Ease>(i);
        EXPECT_NEAR(engine::Evaluate(ease, 0.0f), 0.0f, 1e-5f) << engine::EnumNames<engine::Ease>::names[i];
        EXPECT_NEAR(engine::Evaluate(ease, 1.0f), 1.0f, 1e-5f) << engine::EnumNames<engine::Ease>::names[i];
    }
    EXPECT_LT(engine::Evaluate(engine::Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(engine::Evaluate(engine::Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_GT(engine::Evaluate(engine::Ease::OutBack, 0.8f), 1.0f) << "overshoots before settling";
}

TEST(TweenPlayer, SceneFileTweensAreCheckedWithTheFieldThatIsWrong) {
    struct Case {
        const char* json;
        const char* error; // empty: accepted
    };
    // Apart from the accepted first row, each row has one fault, and the expected text names the
    // field or key at fault. The path row shows a rule between two fields: a path is refused
    // because the kind is Scale.
    const Case cases[] = {
        {R"({"id": "kick", "kind": "PunchScale", "to": [0.3, 0.3, 0.3], "duration": 0.5})", ""},
        {R"({"kind": "Move", "to": [1, 0, 0]})", "needs an \"id\""},
        {R"({"id": "a", "kind": "Wobble"})", "kind:"},
        {R"({"id": "a", "duration": 0})", "duration:"},
        {R"({"id": "a", "loops": 0})", "loops:"},
        {R"({"id": "a", "kind": "Scale", "path": [[0, 0, 0]]})", "path: only a Move"},
        {R"({"id": "a", "speed": 2})", "unknown key \"speed\""},
    };
    for (const Case& c : cases) {
        // A fresh context for each row keeps an earlier error out of the next check.
        engine::ReadContext ctx;
        TweenDefinition definition;
        const bool ok = engine::FieldCodec<TweenDefinition>::Read(nlohmann::json::parse(c.json), definition, ctx);
        if (c.error[0] == '\0') {
            EXPECT_TRUE(ok) << c.json << ": " << ctx.Error();
        } else {
            EXPECT_FALSE(ok) << c.json;
            EXPECT_NE(ctx.Error().find(c.error), std::string::npos) << c.json << " gave: " << ctx.Error();
        }
    }
}

} // namespace
