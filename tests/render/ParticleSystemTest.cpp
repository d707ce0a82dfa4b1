/*
 * Runs particle systems in a world without a window, at a fixed 60 frames a second, and compares
 * particle counts, positions and playing state with values worked out by hand. Emitter owns the
 * world and sets the component up while its object is inactive; activating it then starts play
 * with the test's own settings, and Run advances whole frames. The last test looks component types
 * up by name in the registry and passes burst data through JSON both ways.
 */
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::GameObject;
using engine::ParticleSystem;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Windowless, as headless runs are: the system simulates without a renderer.
struct Emitter {
    // Must stay the first member: members are initialised in declaration order, and both
    // references below point at things created in this world.
    World world;
    GameObject& object;
    ParticleSystem& system;
    explicit Emitter(void (*configure)(ParticleSystem&))
        : object(world.BaseScene().CreateObject("Emitter")), system(Make(object, configure)) {}
    // The order matters. Were the object active while the component is added, the system could
    // start on its default values before configure has run.
    static ParticleSystem& Make(GameObject& object, void (*configure)(ParticleSystem&)) {
        object.SetActive(false);
        auto& s = object.AddComponent<ParticleSystem>();
        // Still particles at a single point that outlive every test, so counts and positions
        // change only through what a test sets. These come before configure so that it can
        // override them.
        s.startSpeed = 0.0f;
        s.shapeRadius = 0.0f;
        s.startLifetime = 100.0f;
        configure(s);
        object.SetActive(true);
        return s;
    }
    void Run(double seconds) {
        // Rounds because the division may land just under a whole number, and truncating would
        // then lose a frame: 0.5 s is 30 frames.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
};

} // namespace

TEST(ParticleSystem, EmitsByRateAndBursts) {
    Emitter e([](ParticleSystem& s) {
        s.emissionRate = 10.0f;
        // Each burst is a time and a count, listed here out of time order on purpose: the one at 0
        // must still go off first.
        s.bursts = {{1.0f, 20.0f}, {0.0f, 5.0f}};
    });
    EXPECT_TRUE(e.system.IsPlaying()) << "plays when enabled";
    EXPECT_EQ(e.system.ParticleCount(), 5) << "the burst at 0 goes off at once";
    e.Run(0.5);
    // 10 per second for 0.5 s adds 5 to the burst. The tolerance of 1 covers a particle due right
    // at the frame boundary.
    EXPECT_NEAR(e.system.ParticleCount(), 5 + 5, 1);
    e.Run(0.6);
    // 1.1 s have now passed: 11 by rate, plus both bursts, makes 36.
    EXPECT_NEAR(e.system.ParticleCount(), 5 + 11 + 20, 1);
}

TEST(ParticleSystem, ACycleThatDoesNotLoopEndsWhenItsLastParticleDies) {
    Emitter e([](ParticleSystem& s) {
        s.duration = 1.0f;
        s.looping = false;
        s.emissionRate = 10.0f;
        s.startLifetime = 0.5f;
    });
    e.Run(0.9);
    EXPECT_TRUE(e.system.IsEmitting());
    // At 1.1 s the 1 s cycle is over, but particles born after 0.6 s still have some of their 0.5
    // s life left.
    e.Run(0.2);
    EXPECT_FALSE(e.system.IsEmitting());
    EXPECT_TRUE(e.system.IsPlaying()) << "its particles are still alive";
    EXPECT_GT(e.system.ParticleCount(), 0);
    // At 1.7 s even a particle born at the very end of the cycle, gone by 1.5 s, is dead.
    e.Run(0.6);
    EXPECT_FALSE(e.system.IsPlaying());
    EXPECT_FALSE(e.system.IsAlive());
    EXPECT_EQ(e.system.ParticleCount(), 0);
}

TEST(ParticleSystem, LoopingRepeatsItsBursts) {
    Emitter e([](ParticleSystem& s) {
        s.duration = 1.0f;
        s.emissionRate = 0.0f;
        s.bursts = {{0.0f, 3.0f}};
    });
    // Bursts fall at 0, 1 and 2 s, 3 particles each. The extra 0.05 s carries the run clearly past
    // the third.
    e.Run(2.05);
    EXPECT_EQ(e.system.ParticleCount(), 9);
    EXPECT_TRUE(e.system.IsPlaying());
}

TEST(ParticleSystem, StopEndsEmissionButParticlesLiveOn) {
    Emitter e([](ParticleSystem& s) {
        s.emissionRate = 20.0f;
        s.startSpeed = 1.0f;
        s.shapeAngle = 0.0f;
    });
    e.Run(0.5);
    const int before = e.system.ParticleCount();
    ASSERT_GT(before, 0);
    e.system.Stop();
    // Unlike a cycle that runs out, an explicit Stop ends playing at once, even with particles
    // alive.
    EXPECT_FALSE(e.system.IsPlaying());
    const float z = e.system.Particles().front().position.z;
    e.Run(0.5);
    EXPECT_EQ(e.system.ParticleCount(), before);
    EXPECT_NEAR(e.system.Particles().front().position.z, z + 0.5f, 0.02f) << "still moving";
    e.system.Play();
    e.Run(0.5);
    EXPECT_GT(e.system.ParticleCount(), before);
    e.system.StopAndClear();
    EXPECT_EQ(e.system.ParticleCount(), 0);
    // Deactivating the object clears too.
    e.system.Play();
    e.system.Emit(4);
    // The four particles emitted just before make sure there is something to clear, so a count of
    // 0 means something.
    e.object.SetActive(false);
    EXPECT_EQ(e.system.ParticleCount(), 0);
}

TEST(ParticleSystem, ParticlesLeaveAlongTheNodesForwardAndFallWithGravity) {
    Emitter e([](ParticleSystem& s) {
        // No rate and no automatic start, so the single Emit below makes the only particle.
        s.emissionRate = 0.0f;
        s.playOnAwake = false;
        s.shapeAngle = 0.0f;
        s.gravityModifier = 1.0f;
    });
    e.object.GetNode().SetPosition({1, 2, 3});
    e.object.GetNode().SetEulerAngles({0, 90, 0}); // forward is +X
    e.system.startSpeed = 2.0f;
    e.system.Emit(1);
    ASSERT_EQ(e.system.ParticleCount(), 1);
    // A reference held across the frames below, so it follows the particle as it moves. That
    // relies on its storage staying put: nothing more is emitted, and the particle lives 100 s.
    const ParticleSystem::Particle& p = e.system.Particles().front();
    EXPECT_LT(glm::length(p.velocity - glm::vec3(2, 0, 0)), 1e-4f);
    e.Run(1.0);
    EXPECT_NEAR(p.position.x, 3.0f, 0.02f);
    // Free fall for 1 s from y = 2 ends at -2.905. Summing it frame by frame can be off by about
    // 9.81 / 120 = 0.08, hence the wider tolerance.
    EXPECT_NEAR(p.position.y, 2.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_FALSE(e.system.IsPlaying()) << "emitting by hand is not playing";
    // Time scale 0 stops the world, particles too.
    e.world.GetClock().SetTimeScale(0.0f);
    // A copy, since p itself would change along with the particle and the comparison would prove
    // nothing.
    const glm::vec3 frozen = p.position;
    e.Run(0.5);
    EXPECT_EQ(p.position, frozen);
}

TEST(ParticleSystem, NeverHoldsMoreThanMaxParticles) {
    Emitter e([](ParticleSystem& s) {
        s.maxParticles = 10;
        s.emissionRate = 1000.0f;
    });
    // The rate asks for 500 particles in this time. None dies to free a place, so the count stays
    // at the cap, and Emit by hand must respect it too.
    e.Run(0.5);
    EXPECT_EQ(e.system.ParticleCount(), 10);
    e.system.Emit(100);
    EXPECT_EQ(e.system.ParticleCount(), 10);
}

TEST(RenderComponents, RegisterTheirDesignerFieldsAndOperations) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> operations;
    };
    const Case cases[] = {
        {"MeshRenderer", {"mesh", "color", "texture", "castShadows", "receiveShadows", "unlit", "transparent"}, {"Refresh"}},
        {"Camera", {"fieldOfView", "nearClipPlane", "farClipPlane", "backgroundColor", "depth", "cullingMask", "layerCullDistances"}, {}},
        {"Light", {"type", "color", "intensity", "shadows", "shadowStrength", "shadowBias", "shadowNormalBias"}, {}},
        {"ParticleSystem",
         {"duration", "looping", "playOnAwake", "startColor", "startSize", "startSpeed", "startLifetime", "emissionRate",
          "bursts", "gravityModifier", "maxParticles", "shapeAngle", "shapeRadius", "fadeOut", "texture"},
         {"Play", "Stop", "Clear", "Emit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::TypeInfo* type = engine::Registry::Find(c.type);
        // Stops here on an unknown type, as the pointer is used right below.
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->CanCreate());
        for (const char* field : c.fields) EXPECT_NE(type->FindField(field), nullptr) << field;
        std::vector<const engine::OperationInfo*> found;
        for (const char* operation : c.operations) {
            // Emptied each time so that a hit for the previous name cannot count for this one.
            found.clear();
            type->FindOperations(operation, found);
            EXPECT_FALSE(found.empty()) << operation;
        }
    }
    // Values read from scene data land in the component.
    World world;
    GameObject& object = world.BaseScene().CreateObject("Sparks");
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    const engine::TypeInfo* type = engine::Registry::Find("ParticleSystem");
    engine::ReadContext ctx;
    ASSERT_TRUE(type->FindField("bursts")->read(system, nlohmann::json::parse("[[0.5, 30], [1, 5]]"), ctx)) << ctx.Error();
    ASSERT_EQ(system.bursts.size(), 2u);
    EXPECT_EQ(system.bursts[0], glm::vec2(0.5f, 30.0f));
    // JSON numbers compare by value, so 30 and 30.0 are equal. The sample values are exact in a
    // float; one like 0.1 would come back slightly different.
    EXPECT_EQ(type->FindField("bursts")->write(system), nlohmann::json::parse("[[0.5, 30.0], [1.0, 5.0]]"));
    const engine::TypeInfo* light = engine::Registry::Find("Light");
    EXPECT_EQ(light->FindField("type")->typeName, std::string("enumeration"));
}
