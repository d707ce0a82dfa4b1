/*
 * Prints how the cat settles, walks and jumps, frame by frame for the jump, followed by the
 * engine's log, for reading by eye; the only thing it asserts is that the scene exists.
 */
#include "tests/game/character/CharacterTestWorld.h"
#include <cstdio>
using namespace character_test;
TEST(CharacterExplore, Trace) {
    TestFloor t;
    ASSERT_TRUE(t.scene);
    auto& cat = t.Cat();
    auto& gm = t.Locomotion();
    t.Frames(30);
    auto p = cat.GetNode().Position();
    std::printf("settled %f %f %f grounded %d\n", p.x, p.y, p.z, gm.m_IsGrounded);
    t.v = 1;
    for (int i = 0; i < 120; ++i) { t.Frame(); }
    p = cat.GetNode().Position();
    std::printf("walked %f %f %f fwd %f anim %f\n", p.x, p.y, p.z, gm.m_ForwardAmount, t.Anim(cat).GetFloat("Forward"));
    t.v = 0;
    t.Frames(30);
    t.Press(engine::Input::JumpButton);
    for (int i = 0; i < 100; ++i) {
        t.Frame();
        p = cat.GetNode().Position();
        std::printf("%d y %.4f vy %.3f g %d gcd %.3f off %.3f state %d\n", i, p.y, t.Body(cat).Velocity().y, gm.m_IsGrounded, gm.m_GroundCheckDistance, gm.m_GroundCheckDistanceOffset, t.Anim(cat).GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
        // The delay of ten frames and the height limit keep the trace going through the landing
        // glide until the cat is within 0.1 mm of the floor.
        if (gm.m_IsGrounded && i > 10 && std::abs(p.y) < 1e-4) break;
    }
    for (auto& e : engine::Log::History()) std::printf("LOG %s %s\n", engine::Log::LevelName(e.level), e.message.c_str());
}
