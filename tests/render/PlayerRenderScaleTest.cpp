// The player's resolution choice reaching a real renderer: automatic, or a fixed part of the window.
#include "engine/render/RenderSystem.h"
#include "game/progression/PlayerSettings.h"
#include "tests/render/RenderFixture.h"

using game::PlayerSettings;
using render_test::RenderTest;

namespace {

class PlayerRenderScale : public RenderTest {};

TEST_F(PlayerRenderScale, TheSettingsChoiceIsTheRenderersScaleAtOnce) {
    PlayerSettings settings(*m_World);
    m_Render->SetRenderScale(0.6f);
    settings.ApplyRender();
    EXPECT_TRUE(m_Render->IsRenderScaleAuto()) << "the default lets the renderer choose";

    // The panel's button steps through its choices, each applied as it is shown.
    struct Step {
        int percent;
        float scale;  // 0: automatic
    };
    int percent = settings.Get().renderScale;
    for (Step s : {Step{100, 1.0f}, Step{75, 0.75f}, Step{50, 0.5f}, Step{PlayerSettings::kAutoRenderScale, 0.0f},
                   Step{100, 1.0f}}) {
        percent = PlayerSettings::NextRenderScale(percent);
        ASSERT_EQ(percent, s.percent);
        settings.SetRenderScale(percent);
        EXPECT_EQ(m_Render->IsRenderScaleAuto(), s.scale == 0.0f) << percent;
        if (s.scale > 0.0f) {
            EXPECT_FLOAT_EQ(m_Render->RenderScale(), s.scale) << percent;
        }
    }

    // Anything else is kept within the renderer's range.
    for (auto [asked, kept] : {std::pair{20, 50}, std::pair{130, 100}, std::pair{-5, 50}, std::pair{66, 66}}) {
        settings.SetRenderScale(asked);
        EXPECT_EQ(settings.Get().renderScale, kept) << asked;
        EXPECT_FLOAT_EQ(m_Render->RenderScale(), kept / 100.0f) << asked;
    }
}

} // namespace
