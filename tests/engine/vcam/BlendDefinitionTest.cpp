/*
 * Checks the weight curves that blend one camera into another and the JSON form they are stored
 * in. The first half evaluates a BlendDefinition over normalised time and compares it with closed
 * formulas, end slopes and clamping rules. The second half passes JSON through FieldCodec by way
 * of ReadBlend, covering partial reads, refusals and a round trip. Evaluate takes a fraction from
 * 0 to 1 rather than seconds, so most curve tests use a length of 1.
 */
#include "engine/core/reflect/Registry.h"
#include "engine/vcam/BlendDefinition.h"
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::AnimationCurve;
using engine::BlendDefinition;
using engine::BlendStyle;

namespace {

// One style with an independent formula for it, so that a mistake in the slopes cannot hide by
// appearing on both sides of the comparison.
struct CurveCase {
    BlendStyle style;
    const char* name;
    std::function<float(float)> closedForm;  // the style's curve written out, not through the slopes
};

// Each formula is the cubic from 0 to 1 with end slopes m0 and m1: (m0 + m1 - 2)t^3 + (3 - 2*m0 -
// m1)t^2 + m0*t. EaseIn, with slopes 1.4 and 0, gives -0.6, 0.2 and 1.4. If a slope changes, the
// matching row has to be worked out again.
const CurveCase kCurves[] = {
    {BlendStyle::EaseInOut, "EaseInOut", [](float t) { return 3 * t * t - 2 * t * t * t; }},
    {BlendStyle::EaseIn, "EaseIn", [](float t) { return -0.6f * t * t * t + 0.2f * t * t + 1.4f * t; }},
    {BlendStyle::EaseOut, "EaseOut", [](float t) { return -0.6f * t * t * t + 1.6f * t * t; }},
    {BlendStyle::HardIn, "HardIn", [](float t) { return t * t * t; }},
    {BlendStyle::HardOut, "HardOut", [](float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }},
    {BlendStyle::Linear, "Linear", [](float t) { return t; }},
};

} // namespace

TEST(VcamBlendCurve, StandardStylesFollowTheirCurvesFromZeroToOne) {
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        BlendDefinition blend(c.style, 1.0f);
        EXPECT_FLOAT_EQ(blend.Evaluate(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(blend.Evaluate(1.0f), 1.0f);
        for (float t : {0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f}) EXPECT_NEAR(blend.Evaluate(t), c.closedForm(t), 1e-5f) << "t=" << t;
        // Outside [0, 1] the curve holds its ends.
        EXPECT_FLOAT_EQ(blend.Evaluate(-0.5f), 0.0f);
        EXPECT_FLOAT_EQ(blend.Evaluate(1.5f), 1.0f);
    }
}

// EaseIn at 0.5 is -0.075 + 0.05 + 0.7 = 0.675. EaseOut is its mirror image, so the two add up to
// 1, as do HardIn and HardOut. EaseInOut is symmetric and therefore meets Linear at the middle.
TEST(VcamBlendCurve, MidpointsTellTheStylesApart) {
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::EaseInOut, 1).Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::Linear, 1).Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::HardIn, 1).Evaluate(0.5f), 0.125f);
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::HardOut, 1).Evaluate(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::EaseIn, 1).Evaluate(0.5f), 0.675f);
    EXPECT_FLOAT_EQ(BlendDefinition(BlendStyle::EaseOut, 1).Evaluate(0.5f), 0.325f);
}

TEST(VcamBlendCurve, EndSlopesMatchTheStyleTable) {
    struct Slopes { BlendStyle style; float m0, m1; };
    const Slopes table[] = {{BlendStyle::EaseInOut, 0, 0}, {BlendStyle::EaseIn, 1.4f, 0}, {BlendStyle::EaseOut, 0, 1.4f},
                            {BlendStyle::HardIn, 0, 3},    {BlendStyle::HardOut, 3, 0},   {BlendStyle::Linear, 1, 1}};
    for (const Slopes& s : table) {
        // No row of the table holds -1, so a call that returned true without writing its outputs
        // would be caught.
        float m0 = -1, m1 = -1;
        ASSERT_TRUE(BlendDefinition::EndSlopes(s.style, m0, m1));
        EXPECT_FLOAT_EQ(m0, s.m0);
        EXPECT_FLOAT_EQ(m1, s.m1);
        // The curve's own slopes at its ends agree (finite differences).
        BlendDefinition b(s.style, 1);
        // The steepest bend in these curves has a second derivative of 6, so a one-sided
        // difference is off by about 6 * h / 2 = 0.003, inside the 0.01 tolerance.
        const float h = 1e-3f;
        EXPECT_NEAR((b.Evaluate(h) - b.Evaluate(0)) / h, s.m0, 0.01f);
        EXPECT_NEAR((b.Evaluate(1) - b.Evaluate(1 - h)) / h, s.m1, 0.01f);
    }
    // Left unset on purpose: Cut and Custom have no fixed slopes, so the result must be checked
    // before the outputs are read.
    float m0, m1;
    EXPECT_FALSE(BlendDefinition::EndSlopes(BlendStyle::Cut, m0, m1));
    EXPECT_FALSE(BlendDefinition::EndSlopes(BlendStyle::Custom, m0, m1));
}

TEST(VcamBlendCurve, CutIsFullyInAtOnceAndZeroTimeIsACut) {
    BlendDefinition cut(BlendStyle::Cut, 2.0f);
    EXPECT_TRUE(cut.IsCut());
    // A cut has full weight even at its very start, and its length of 2 seconds plays no part.
    EXPECT_FLOAT_EQ(cut.Evaluate(0.0f), 1.0f);
    EXPECT_TRUE(BlendDefinition(BlendStyle::Linear, 0.0f).IsCut());
    EXPECT_FALSE(BlendDefinition(BlendStyle::Linear, 0.01f).IsCut());
}

TEST(VcamBlendCurve, CustomFollowsItsCurveClampedAndFallsBackToLinearWhenEmpty) {
    // Overshoots above 1 in the middle: the weight is clamped.
    BlendDefinition custom(AnimationCurve({{0, 0, 0, 4}, {1, 1, 0, 0}}), 1.0f);
    // Evaluating the curve directly gives the weight before clamping, which is what the blend's
    // own result is compared with.
    const AnimationCurve& curve = custom.CustomCurve;
    EXPECT_FLOAT_EQ(custom.Evaluate(0.2f), curve.Evaluate(0.2f));
    // With a starting slope of 4 and a flat end the curve is 2t^3 - 5t^2 + 4t, which is 1.032 at
    // 0.6 but only 0.616 at 0.2, where no clamping is needed.
    EXPECT_GT(curve.Evaluate(0.6f), 1.0f);
    EXPECT_FLOAT_EQ(custom.Evaluate(0.6f), 1.0f);

    BlendDefinition drawnBelow(AnimationCurve::Linear(0, 0, 1, -1), 1.0f);
    // The line has reached -0.5 here, so the weight is held at the lower limit.
    EXPECT_FLOAT_EQ(drawnBelow.Evaluate(0.5f), 0.0f);

    BlendDefinition empty(BlendStyle::Custom, 1.0f);
    EXPECT_FLOAT_EQ(empty.Evaluate(0.3f), 0.3f);
}

TEST(VcamBlendCurve, DefaultIsEaseInOutOverTwoSeconds) {
    BlendDefinition b;
    EXPECT_EQ(b.Style, BlendStyle::EaseInOut);
    EXPECT_FLOAT_EQ(b.Time, 2.0f);
}

// ---------------------------------------------------------------- scene-file form

namespace {
// Reads into out as it stands, so its present values serve as the defaults for missing keys. A new
// context per call keeps an earlier error from showing up in this one, and error is set whether or
// not the read succeeds.
bool ReadBlend(const nlohmann::json& j, BlendDefinition& out, std::string& error) {
    engine::ReadContext ctx;
    const bool ok = engine::FieldCodec<BlendDefinition>::Read(j, out, ctx);
    error = ctx.Error();
    return ok;
}
} // namespace

TEST(VcamBlendCodec, ReadsStyleTimeAndCurve) {
    BlendDefinition b;
    std::string error;
    ASSERT_TRUE(ReadBlend(nlohmann::json::parse(R"({"style": "Custom", "time": 0.75, "curve": [[0, 0], [1, 1]]})"), b, error)) << error;
    EXPECT_EQ(b.Style, BlendStyle::Custom);
    EXPECT_FLOAT_EQ(b.Time, 0.75f);
    // The curve is given as pairs of time and value, without tangents.
    ASSERT_EQ(b.CustomCurve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(b.Evaluate(0.5f), 0.5f);
}

TEST(VcamBlendCodec, KeysLeftOutKeepTheirValues) {
    BlendDefinition b(BlendStyle::HardIn, 3.0f);
    std::string error;
    ASSERT_TRUE(ReadBlend(nlohmann::json::parse(R"({"time": 1})"), b, error)) << error;
    EXPECT_EQ(b.Style, BlendStyle::HardIn);
    EXPECT_FLOAT_EQ(b.Time, 1.0f);
}

TEST(VcamBlendCodec, BadDataIsRefusedWithAReasonAndLeavesTheValue) {
    // The mentions field is a fragment that the error text must contain: the offending word, the
    // key, or the reason.
    struct Bad { const char* json; const char* mentions; };
    const Bad cases[] = {
        {R"({"style": "Wobble"})", "Wobble"},
        {R"({"style": "Linear", "speed": 2})", "speed"},
        {R"({"time": -1})", "negative"},
        {R"({"time": "long"})", "time"},
        {R"("EaseIn")", "blend definition"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.json);
        BlendDefinition b(BlendStyle::HardOut, 5.0f);
        std::string error;
        EXPECT_FALSE(ReadBlend(nlohmann::json::parse(c.json), b, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // Reading is all or nothing. The second case holds a valid Linear style beside an unknown
        // key, and even that style must not reach the blend.
        EXPECT_EQ(b.Style, BlendStyle::HardOut);
        EXPECT_FLOAT_EQ(b.Time, 5.0f);
    }
}

TEST(VcamBlendCodec, WrittenFormReadsBackTheSame) {
    // The middle key sits off the straight line and has its own tangents, so losing either in the
    // written form would change the curve.
    BlendDefinition b(AnimationCurve({{0, 0, 0, 0}, {0.5f, 0.8f, 1, 1}, {1, 1, 0, 0}}), 1.5f);
    const nlohmann::json j = engine::FieldCodec<BlendDefinition>::Write(b);
    EXPECT_EQ(j["style"], "Custom");
    BlendDefinition back;
    std::string error;
    ASSERT_TRUE(ReadBlend(j, back, error)) << error;
    EXPECT_EQ(back.Style, BlendStyle::Custom);
    EXPECT_FLOAT_EQ(back.Time, 1.5f);
    // Samples lie before, on and after the middle key, so both segments are compared.
    for (float t : {0.2f, 0.5f, 0.7f}) EXPECT_FLOAT_EQ(back.Evaluate(t), b.Evaluate(t));
}
