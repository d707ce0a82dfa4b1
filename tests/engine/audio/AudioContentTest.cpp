// The shipped sounds: listed, in the agreed format, audible, unclipped, and loops that join cleanly.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

using engine::SoundFileInfo;

namespace {

// Checks the real sound folder against a hand-kept table, from the file names down to single
// samples. The first test compares names in both directions, the second reads each WAV's header
// and then its raw samples to measure level and edges, and the last loads every name through
// AudioSystem. The table ties them together: its names serve as file stems and clip names, and its
// loop flag picks which edge check applies. Adding or removing a sound therefore means changing
// the table too.
const std::filesystem::path kSounds = std::filesystem::path(PURRVALE_SOURCE_CONTENT) / "sounds";

struct Shipped {
    const char* name;
    // Both bounds are inclusive.
    double minSeconds, maxSeconds;
    bool loop;
};

// Keep in step with content/sounds/README.md.
const Shipped kShipped[] = {
    {"meow", 0.4, 0.9, false},  {"purr", 0.8, 2.0, true},    {"click", 0.02, 0.08, false},
    {"chime", 0.5, 1.2, false}, {"fail", 0.4, 1.2, false},   {"whoosh", 0.3, 1.0, false},
    {"coin", 0.2, 0.8, false},  {"thump", 0.15, 0.6, false}, {"shower", 1.0, 4.0, true},
    {"music", 8.0, 16.5, true},  {"house_music", 8.0, 16.5, true}, {"clock", 1.0, 4.0, true},
    {"birds", 3.0, 8.0, true},   {"fridge", 1.0, 4.0, true},
    {"step_wood1", 0.05, 0.2, false},  {"step_wood2", 0.05, 0.2, false},  {"step_wood3", 0.05, 0.2, false},
    {"step_grass1", 0.08, 0.25, false}, {"step_grass2", 0.08, 0.25, false}, {"step_grass3", 0.08, 0.25, false},
    {"meow2", 0.2, 0.6, false}, {"meow3", 0.6, 1.2, false},  {"meow4", 0.4, 0.9, false},
    {"swipe", 0.1, 0.4, false}, {"clink", 0.2, 0.8, false},  {"clack", 0.1, 0.4, false},
    {"thud", 0.2, 0.6, false},
};

// Copies the data bytes straight into 16-bit integers, so it fits only 16-bit PCM on a
// little-endian machine. The info must come from a successful read of the same file, as it
// supplies the offset and size.
std::vector<int16_t> Samples(const std::filesystem::path& file, const SoundFileInfo& info) {
    std::vector<int16_t> samples(info.dataBytes / 2);
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(info.dataOffset));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    return samples;
}

TEST(AudioContent, EveryShippedSoundIsListedAndListedOnesExist) {
    std::set<std::string> listed, found;
    for (const Shipped& s : kShipped) listed.insert(s.name);
    // Looks at the top folder only, and other extensions are skipped. Names are kept without
    // extension, so a .wav and an .ogg with the same stem count once.
    for (const auto& entry : std::filesystem::directory_iterator(kSounds)) {
        const auto ext = entry.path().extension();
        if (ext == ".wav" || ext == ".ogg") found.insert(entry.path().stem().string());
    }
    EXPECT_EQ(found, listed);
}

TEST(AudioContent, SoundsAreSmallMonoAudibleAndUnclipped) {
    uintmax_t total = 0;
    for (const Shipped& s : kShipped) {
        // Opens .wav only, so an .ogg that satisfies the listing test would still fail here.
        const auto file = kSounds / (std::string(s.name) + ".wav");
        SoundFileInfo info;
        std::string error;
        ASSERT_TRUE(SoundFileInfo::Read(file, info, error)) << s.name << ": " << error;
        total += std::filesystem::file_size(file);
        EXPECT_EQ(info.sampleRate, 22050) << s.name;
        EXPECT_EQ(info.channels, 1) << s.name;
        EXPECT_EQ(info.bitsPerSample, 16) << s.name;
        EXPECT_GE(info.Seconds(), s.minSeconds) << s.name;
        EXPECT_LE(info.Seconds(), s.maxSeconds) << s.name;

        const std::vector<int16_t> x = Samples(file, info);
        // One sample per frame holds only for 16-bit mono. Stereo would give twice as many and
        // stop here, before the measurements below misread it.
        ASSERT_EQ(static_cast<int64_t>(x.size()), info.frames) << s.name;
        int peak = 0;
        double energy = 0.0;
        int atRail = 0;
        for (int16_t v : x) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            // Summed as double because squares near full scale reach about 1.07 billion, and three
            // of them already overflow an int.
            energy += static_cast<double>(v) * v;
            // Adds 0 or 1. Counting from -32767 keeps the two rails symmetrical, though -32768
            // exists as well.
            atRail += v >= 32767 || v <= -32767;
        }
        const double rms = std::sqrt(energy / static_cast<double>(x.size())) / 32768.0;
        EXPECT_GT(peak, 0.3 * 32768) << s.name << " is nearly silent";
        EXPECT_EQ(atRail, 0) << s.name << " is clipped";
        // A single spike can pass the peak test, so the average level must also reach about 655 of
        // 32768.
        EXPECT_GT(rms, 0.02) << s.name << " is nearly silent";

        if (s.loop) {
            // The jump from the last sample to the first is no bigger than the file's ordinary steps.
            std::vector<int> steps;
            for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
            // Puts the 99th percentile in place without a full sort. For 22050 samples there are
            // 22049 steps, and the index is 21828. Taking the maximum instead would let one large
            // jump inside the file excuse an equally large one at the seam.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const int p99 = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::abs(x.back() - x.front()), p99) << s.name << " clicks at its loop point";
        } else {
            // One-shots start and end near silence, or they click.
            EXPECT_LT(std::abs(x.front()), 0.05 * 32768) << s.name;
            // The limit is 1638.4, so 1638 passes and 1639 fails.
            EXPECT_LT(std::abs(x.back()), 0.05 * 32768) << s.name;
        }
    }
    // Three mebibytes hold about 71 seconds in this format, shared by all the sounds, headers
    // included.
    EXPECT_LT(total, 3u * 1024 * 1024);
}

TEST(AudioContent, EveryShippedSoundLoadsInTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetEcho(false);
    engine::Log::ClearHistory();
    {
        // The inner scope destroys the system before the warnings are counted, so those logged at
        // shutdown count too.
        engine::World world;
        engine::AudioSettings settings;
        settings.contentRoot = PURRVALE_SOURCE_CONTENT;
        engine::AudioSystem audio(world, settings);
        EXPECT_TRUE(audio.HasDevice()) << audio.SilentReason();
        for (const Shipped& s : kShipped) EXPECT_TRUE(audio.GetClip(s.name).IsLoaded()) << s.name;
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0);
    engine::Log::SetEcho(true);
}

} // namespace
