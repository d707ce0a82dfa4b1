// The mix never clips: the shape of the output stage, and loud sounds played together through the
// real mixer into SDL's disk driver, read back sample by sample.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OutputLimiter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace limiter = engine::output_limiter;

TEST(OutputLimiter, QuietMixesComeBackAtTheirLevelAndLoudOnesBendBelowFullScale) {
    struct Case {
        float mixed;    // as the mixer left it, at its headroom
        float expected; // what is heard
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.1f, 0.2f},                // below the knee: exactly the sources' own level
        {-0.25f, -0.5f},
        {0.35f, 0.7f},               // the knee itself
        {0.5f, 0.7f + 0.3f * std::tanh(1.0f)}, // a sum at full scale is rounded off
        {-0.9f, -(0.7f + 0.3f * std::tanh(11.0f / 3.0f))},
    };
    for (const Case& c : cases) EXPECT_NEAR(limiter::Shape(c.mixed), c.expected, 1e-5f) << c.mixed;
    EXPECT_EQ(limiter::Shape(std::nanf("")), 0.0f);

    // Rising all the way, no step at the knee, never at or past full scale.
    float last = limiter::Shape(-1.0f);
    for (int i = -999; i <= 1000; ++i) {
        const float x = static_cast<float>(i) / 1000.0f;
        const float y = limiter::Shape(x);
        EXPECT_GT(y, last) << x;
        EXPECT_LT(y - last, 2.0f * 0.001f / limiter::kHeadroom * 1.001f) << "a jump at " << x;
        EXPECT_LT(std::fabs(y), 1.0f) << x;
        last = y;
    }
    int16_t loudest[] = {32767, -32768, 16384, -8192};
    limiter::ApplyS16(loudest, 4);
    EXPECT_LT(loudest[0], 32767);
    EXPECT_GT(loudest[1], -32767);
    EXPECT_NEAR(loudest[2], 0.7f * 32767 + 0.3f * 32767 * std::tanh(1.0f), 2);
    EXPECT_EQ(loudest[3], -16384);
}

TEST(OutputLimiter, ThreeLoudSoundsAtOnceThroughTheMixerNeverClip) {
    const auto root = audio_test::FreshContent("limiter");
    // A steady 0.6 of full scale: three at once sum to 1.8, whatever their phase.
    audio_test::WavLayout layout;
    layout.frames = 22050;
    layout.steady = 0.6;
    audio_test::WriteFile(root / "sounds" / "steady.wav", audio_test::WavBytes(layout));
    const auto output = root / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    engine::Log::SetEcho(false);
    {
        engine::World world;
        engine::AudioSettings settings;
        settings.contentRoot = root;
        engine::AudioSystem audio(world, settings);
        ASSERT_TRUE(audio.HasDevice()) << audio.SilentReason();
        std::vector<engine::AudioSource*> sources;
        for (const char* name : {"A", "B", "C"}) {
            auto& s = world.BaseScene().CreateObject(name).AddComponent<engine::AudioSource>();
            s.clip = "steady";
            sources.push_back(&s);
        }
        sources[0]->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sources[1]->Play();
        sources[2]->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetEcho(true);

    std::ifstream in(output, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    std::filesystem::remove_all(root);
    ASSERT_GT(samples.size(), 44100u) << "the disk driver wrote too little to judge";

    int atFullScale = 0, alone = 0, together = 0;
    for (const int16_t s : samples) {
        atFullScale += s >= 32767 || s <= -32767;
        alone += std::abs(s - 19661) < 300;  // one sound: its own 0.6, as if nothing stood between
        together += s > 32000;               // three: just under full scale
    }
    EXPECT_EQ(atFullScale, 0) << "the mix clipped";
    EXPECT_GT(alone, 10000) << "one sound alone should come through at its own level";
    EXPECT_GT(together, 10000) << "three at once should be nearly full scale, rounded off";
}

} // namespace
