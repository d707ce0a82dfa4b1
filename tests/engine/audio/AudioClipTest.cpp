// Clip lengths and formats read from sound files, and the failures a bad file gives.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/support/NotAFile.h"
#include <gtest/gtest.h>

using engine::AudioSettings;
using engine::AudioSystem;
using engine::Log;
using engine::LogLevel;
using engine::SoundFileInfo;

namespace {

// The Ogg fixture: `sox -n -r 22050 -c 1 tone.ogg synth 0.75 sine 440 vol 0.5`.
// From the test data folder's absolute path: __FILE__ is relative when the compiler cache rewrites paths.
const std::filesystem::path kFixtures = std::filesystem::path(PURRVALE_TEST_DATA).parent_path() / "engine" / "audio" / "data";

// One row is both the recipe for a generated WAV and the answer expected from reading it back. The
// label doubles as file stem and clip name, so a repeated label would overwrite an earlier row's
// file.
struct LengthCase {
    const char* label;
    audio_test::WavLayout layout;
    // Frames divided by sample rate, worked out by hand: 66150 / 44100 = 1.5. It is stated apart
    // from the layout so that Seconds() is checked against an independent figure.
    double seconds;
};

// The fifth layout value counts frames, not samples, so stereo rows don't double it. The last row
// spells out its quotient because 5513 / 22050 has no short decimal form.
const LengthCase kLengthCases[] = {
    {"mono16_22k", {22050, 1, 16, false, 22050}, 1.0},
    {"stereo16_44k", {44100, 2, 16, false, 66150}, 1.5},
    {"mono8_8k", {8000, 1, 8, false, 2000}, 0.25},
    {"stereo24_48k", {48000, 2, 24, false, 12000}, 0.25},
    {"monoFloat_48k", {48000, 1, 32, true, 36000}, 0.75},
    {"listChunkFirst", {22050, 1, 16, false, 11025, true}, 0.5},
    {"extensible", {44100, 2, 16, false, 4410, false, true}, 0.1},
    {"unsetDataSize", {22050, 1, 16, false, 5513, false, false, true}, 5513.0 / 22050.0},
};

class AudioClipTest : public testing::Test {
protected:
    // The driver is chosen before any test builds an AudioSystem, since SDL reads the variable
    // when its audio starts. The log is shared by the whole process, so it is emptied here for the
    // warning counts to start at zero.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetEcho(false);
        Log::ClearHistory();
        m_Root = audio_test::FreshContent("clip");
    }
    // Runs even when an ASSERT ends the test early, so the folder is removed and echo comes back
    // on for later tests.
    void TearDown() override {
        std::filesystem::remove_all(m_Root);
        Log::SetEcho(true);
    }
    std::filesystem::path Sounds() const { return m_Root / "sounds"; }

    std::filesystem::path m_Root;
};

// Exercises the reader alone, with no AudioSystem. A failed read ends the whole test, not just its
// row, because the fields compared below would mean nothing.
TEST_F(AudioClipTest, HeaderGivesFormatAndLength) {
    for (const LengthCase& c : kLengthCases) {
        const auto file = Sounds() / (std::string(c.label) + ".wav");
        audio_test::WriteFile(file, audio_test::WavBytes(c.layout));
        SoundFileInfo info;
        std::string error;
        ASSERT_TRUE(SoundFileInfo::Read(file, info, error)) << c.label << ": " << error;
        EXPECT_EQ(info.sampleRate, c.layout.sampleRate) << c.label;
        EXPECT_EQ(info.channels, c.layout.channels) << c.label;
        EXPECT_EQ(info.bitsPerSample, c.layout.bits) << c.label;
        EXPECT_EQ(info.floatSamples, c.layout.floatSamples) << c.label;
        EXPECT_EQ(info.frames, c.layout.frames) << c.label;
        EXPECT_DOUBLE_EQ(info.Seconds(), c.seconds) << c.label;
        // For stereo24_48k this is 12000 * 2 * 24 / 8 = 72000 bytes.
        EXPECT_EQ(info.dataBytes, static_cast<uint64_t>(c.layout.frames * c.layout.channels * c.layout.bits / 8)) << c.label;
        // The samples must run exactly to the end of the file. Each row's byte count is even; an
        // odd one, such as 2001 frames of mono8, could bring in a RIFF padding byte and break this
        // sum.
        EXPECT_EQ(info.dataOffset + info.dataBytes, std::filesystem::file_size(file)) << c.label;
    }
}

TEST_F(AudioClipTest, OggStreamGivesFormatAndLength) {
    SoundFileInfo info;
    std::string error;
    ASSERT_TRUE(SoundFileInfo::Read(kFixtures / "tone.ogg", info, error)) << error;
    EXPECT_EQ(info.sampleRate, 22050);
    EXPECT_EQ(info.channels, 1);
    // The tolerance of a millisecond is about 22 frames at this rate.
    EXPECT_NEAR(info.Seconds(), 0.75, 0.001);
}

// The same length with and without a device, so headless runs time their sounds like the game.
TEST_F(AudioClipTest, SystemGivesTheHeaderLengthWithAndWithoutADevice) {
    for (const LengthCase& c : kLengthCases)
        audio_test::WriteFile(Sounds() / (std::string(c.label) + ".wav"), audio_test::WavBytes(c.layout));
    // copy_file makes no folders and throws if the target exists, so the sounds folder must
    // already be there, without a tone.ogg.
    std::filesystem::copy_file(kFixtures / "tone.ogg", Sounds() / "tone.ogg");
    // Each pass builds a new system, so the second can't answer from clips the first one loaded.
    // The world is declared before the system and therefore outlives it.
    for (bool headless : {true, false}) {
        engine::World world;
        AudioSettings settings;
        settings.contentRoot = m_Root;
        settings.headless = headless;
        AudioSystem audio(world, settings);
        for (const LengthCase& c : kLengthCases) {
            const engine::AudioClip& clip = audio.GetClip(c.label);
            ASSERT_TRUE(clip.IsLoaded()) << c.label;
            EXPECT_FLOAT_EQ(clip.Length(), static_cast<float>(c.seconds)) << c.label;
            EXPECT_EQ(clip.Frequency(), c.layout.sampleRate) << c.label;
            EXPECT_EQ(clip.Channels(), c.layout.channels) << c.label;
            // Compares addresses, not contents: a second lookup must return the same object.
            EXPECT_EQ(&audio.GetClip(c.label), &clip) << "clips are loaded once and kept";
        }
        // The name carries no extension, so the lookup has to find the .ogg by itself.
        const engine::AudioClip& ogg = audio.GetClip("tone");
        ASSERT_TRUE(ogg.IsLoaded()) << "headless " << headless;
        EXPECT_EQ(ogg.File().extension(), ".ogg");
        EXPECT_NEAR(ogg.Length(), 0.75f, 0.001f);
        // The history isn't cleared between passes, so a warning from the headless pass would fail
        // the second one too.
        EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    }
}

TEST_F(AudioClipTest, ABadFileWarnsOnceNamingTheFileAndDoesNotLoad) {
    audio_test::WavLayout good;
    good.frames = 100;
    const std::string goodBytes = audio_test::WavBytes(good);
    // The RIFF header takes 12 bytes and the format chunk 8 + 16, so the cut at 36 falls just
    // before the data chunk.
    std::string noData = goodBytes.substr(0, 36);  // RIFF header and format chunk only
    std::string zeroFrames = audio_test::WavBytes(audio_test::WavLayout{22050, 1, 16, false, 0});
    std::string adpcm = goodBytes;
    // Byte 20 is the low byte of the format tag, after the 12-byte RIFF header and the 8-byte
    // chunk header. Plain PCM has 1 there.
    adpcm[20] = 2;  // an encoding we cannot count without a "fact" chunk
    struct Case {
        const char* name;
        // A std::string because the contents hold zero bytes. The "wave" row passes its length of
        // 20 for the same reason: without it the text would stop after five characters.
        std::string bytes;
        const char* says;
    } cases[] = {
        {"text", "this is not a sound at all, only words", "neither a WAV nor an Ogg"},
        {"short", "RIFF", "too short"},
        {"wave", std::string("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20), "no RIFF/WAVE header"},
        {"nodata", noData, "no data chunk"},
        {"empty", zeroFrames, "no samples"},
        {"adpcm", adpcm, "not PCM"},
    };
    for (const Case& c : cases) audio_test::WriteFile(Sounds() / (std::string(c.name) + ".wav"), c.bytes);

    engine::World world;
    AudioSettings settings;
    settings.contentRoot = m_Root;
    settings.headless = true;
    AudioSystem audio(world, settings);
    for (const Case& c : cases) {
        // One system serves all cases, so the log is emptied for each and the count below belongs
        // to this file alone.
        Log::ClearHistory();
        EXPECT_FALSE(audio.GetClip(c.name).IsLoaded()) << c.name;
        // The second request must fail quietly: the count of one below holds only if the failure
        // is remembered or its repeat is not logged.
        EXPECT_FALSE(audio.GetClip(c.name).IsLoaded()) << c.name;
        // Has to be an ASSERT, since back() on an empty history is undefined.
        ASSERT_EQ(Log::Count(LogLevel::Warning), 1) << c.name;
        const std::string& message = Log::History().back().message;
        EXPECT_NE(message.find((Sounds() / (std::string(c.name) + ".wav")).string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST_F(AudioClipTest, WhatIsNotAFileIsReportedByNameAndNeverWaitedOn) {
    // A pipe would hang the read until a writer came, a device would never end it: each is one warning
    // naming the file, with or without a device to play on.
    for (testing_support::NotAFile kind : testing_support::kNotAFiles) {
        SCOPED_TRACE(testing_support::Describe(kind));
        // Every kind is placed under the same name, so the previous one has to go first.
        std::filesystem::remove_all(Sounds());
        std::filesystem::create_directories(Sounds());
        const std::filesystem::path file = Sounds() / "odd.wav";
        // Without this stop, a file that was never placed would also fail to load, but for another
        // reason.
        ASSERT_TRUE(testing_support::PlaceNotAFile(file, kind));

        SoundFileInfo info;
        std::string error;
        EXPECT_FALSE(SoundFileInfo::Read(file, info, error));
        EXPECT_EQ(error, "cannot be read (not a regular file)");
        for (bool headless : {true, false}) {
            Log::ClearHistory();
            engine::World world;
            AudioSettings settings;
            settings.contentRoot = m_Root;
            settings.headless = headless;
            AudioSystem audio(world, settings);
            EXPECT_FALSE(audio.GetClip("odd").IsLoaded());
            ASSERT_EQ(Log::Count(LogLevel::Warning), 1) << "headless " << headless;
            // The whole message is compared: a prefix, the path, then the same words the reader
            // gave in error above.
            EXPECT_EQ(Log::History().back().message, "audio: sound file " + file.string() + " cannot be read (not a regular file)");
        }
    }
}

} // namespace
