// Sources on the audio system, run twice: headless (no device at all) and on the dummy driver's silent
// device, so the mixer path is exercised and the two modes must agree.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SceneMusic.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneLoader.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/support/AllocationCounter.h"
#include <nlohmann/json.hpp>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

using engine::AudioSettings;
using engine::AudioSource;
using engine::AudioSystem;
using engine::GameObject;
using engine::Log;
using engine::LogLevel;
using engine::World;

namespace {

// Exact in binary, so clip ends land on frame boundaries without rounding doubt.
constexpr double kFrame = 0.125;

// Selects how the fixture builds its AudioSystem. Engine-level expectations hold in both modes,
// while direct Mix_ calls are guarded by Device(), since a headless system has opened no mixer to
// ask.
enum class Mode { Headless, DummyDevice };

// Gives the instantiated tests a readable suffix in place of an index. gtest accepts only letters,
// digits and underscores here, and the names must differ from one another.
std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::Headless ? "Headless" : "DummyDevice";
}

// Searches the whole log history, which SetUp clears, so a result counts the warnings of the
// current test only. Comparing with 1 therefore proves both that a warning came and that it was
// not repeated.
int WarningsContaining(std::string_view text) {
    int n = 0;
    for (const engine::LogEntry& e : Log::History())
        if (e.level == LogLevel::Warning && e.message.find(text) != std::string::npos) ++n;
    return n;
}

// Holds the world, the content directory and the audio system, without depending on gtest
// parameters, so that both the two-mode suite and the mixer-only suite can build on it.
class AudioFixture : public testing::Test {
protected:
    explicit AudioFixture(Mode mode) : m_Mode(mode) {}

    void SetUp() override {
        // Must be set before an AudioSystem is built, because SDL picks its driver when audio is
        // initialised. The final 1 overrides a value already present in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetEcho(false);
        Log::ClearHistory();
        // The mode is part of the directory name ("source-h" or "source-d"), so the two modes do
        // not write into or delete the same directory.
        m_Root = audio_test::FreshContent(std::string("source-") + (m_Mode == Mode::Headless ? "h" : "d"));
        // The lengths assume 22050 frames a second. One world frame of 0.125 s covers 2756.25 of
        // them, so 2756 is the longest whole count that still ends within a single frame.
        Sound("one", 22050);     // 1 s
        Sound("half", 11025);    // 0.5 s
        Sound("eighth", 2756);   // just under 0.125 s
    }
    void TearDown() override {
        // The system is released first, while the world it was built on still exists and before
        // its content directory is removed.
        m_Audio.reset();
        std::filesystem::remove_all(m_Root);
        Log::SetEcho(true);
    }

    // Writes the clip as sounds/<name>.wav under the content root, which is where a source's clip
    // name is looked up. Only the frame count differs from the default layout.
    void Sound(const std::string& name, int64_t frames) {
        audio_test::WavLayout layout;
        layout.frames = frames;
        audio_test::WriteFile(m_Root / "sounds" / (name + ".wav"), audio_test::WavBytes(layout));
    }

    // Not called by SetUp, because some tests need sources or listeners that are older than the
    // system. The channel count is a parameter so that a test can fill all channels with few
    // sounds.
    AudioSystem& StartAudio(int channels = 32) {
        AudioSettings settings;
        settings.contentRoot = m_Root;
        settings.headless = m_Mode == Mode::Headless;
        settings.channels = channels;
        m_Audio = std::make_unique<AudioSystem>(m_World, settings);
        // An EXPECT is used because gtest's ASSERT macros return without a value and cannot appear
        // in a function that returns a reference. After a failure here Device() is false, so the
        // guarded mixer checks are skipped.
        if (m_Mode == Mode::DummyDevice) {
            EXPECT_TRUE(m_Audio->HasDevice()) << m_Audio->SilentReason();
        }
        return *m_Audio;
    }

    /// A live object with a source that does not play on its own.
    AudioSource& Source(const std::string& clip, bool loop = false, const std::string& name = "Speaker") {
        // The object is already active when the component is added, so the source is enabled while
        // its clip is still empty and playOnAwake finds nothing to start. Setting the clip
        // afterwards does not start it either, so tests call Play themselves.
        GameObject& o = m_World.BaseScene().CreateObject(name);
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }

    // Advances the world by n steps of 0.125 s, so 8 frames are exactly one second. The sums stay
    // exact, which lets tests name the very frame in which a clip ends.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) m_World.Frame(kFrame);
    }

    // False before StartAudio, after m_Audio is reset and in headless mode. Check it before
    // calling into SDL_mixer directly.
    bool Device() const { return m_Audio && m_Audio->HasDevice(); }

    Mode m_Mode;
    World m_World;
    std::filesystem::path m_Root;
    // Declared after m_World, so it is destroyed before it even without TearDown. Tests reset it
    // early to see how sources and listeners behave once their system is gone.
    std::unique_ptr<AudioSystem> m_Audio;
};

// gtest sets the parameter before it constructs the test object, so GetParam() may already be used
// in the constructor.
class AudioSourceTest : public AudioFixture, public testing::WithParamInterface<Mode> {
protected:
    AudioSourceTest() : AudioFixture(GetParam()) {}
};

// What only the mixer does; the dummy driver opens a device that plays into nothing.
class AudioMixerTest : public AudioFixture {
protected:
    AudioMixerTest() : AudioFixture(Mode::DummyDevice) {}
};

INSTANTIATE_TEST_SUITE_P(AudioModes, AudioSourceTest, testing::Values(Mode::Headless, Mode::DummyDevice), ModeName);

TEST_P(AudioSourceTest, PlaysForTheClipLengthThenStops) {
    AudioSystem& audio = StartAudio();
    AudioSource& s = Source("one");
    s.Play();
    ASSERT_TRUE(s.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 1);
    // Checks the positions 0.125 to 0.875 s. The eighth frame is left out of the loop because the
    // clip must end exactly there, neither a frame earlier nor later.
    for (int i = 1; i < 8; ++i) {
        Frames(1);
        ASSERT_TRUE(s.IsPlaying()) << "ended early, after " << i * kFrame << " s";
        EXPECT_FLOAT_EQ(s.Time(), static_cast<float>(i * kFrame));
    }
    Frames(1);  // 1 s
    EXPECT_FALSE(s.IsPlaying());
    // An ended source reports position 0 and channel -1 rather than its last values, so a stored
    // channel number must not be used after the clip has ended.
    EXPECT_EQ(s.Time(), 0.0f);
    EXPECT_EQ(s.Channel(), -1);
    EXPECT_EQ(audio.BusyChannelCount(), 0) << "an ended clip must give its channel back";
    // With -1, Mix_Playing returns the number of playing channels, so the mixer has to agree with
    // the engine's own count.
    if (Device()) {
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
}

TEST_P(AudioSourceTest, ASourcesClipIsReadWhenItIsEnabledNotAtItsFirstPlay) {
    AudioSystem& audio = StartAudio();
    const size_t before = audio.ClipCount();
    // As a scene file makes it: the fields set before the object goes live.
    GameObject& o = m_World.BaseScene().CreateObject("Speaker");
    o.SetActive(false);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = "one";
    s.playOnAwake = false;
    // Neither adding the component to an inactive object nor assigning the clip field reads the
    // file. Enabling does, even with playOnAwake off.
    EXPECT_EQ(audio.ClipCount(), before);
    o.SetActive(true);
    EXPECT_EQ(audio.ClipCount(), before + 1) << "enabled, the source's clip should be read";
    EXPECT_FALSE(s.IsPlaying()) << "read, not played";
    s.PlayOneShot("half");
    EXPECT_EQ(audio.ClipCount(), before + 2) << "a one-shot nobody preloaded is read when it plays";
    // The three clips counted are "one", read on enabling, "half", read by the one-shot, and
    // "eighth", read by Preload. Play then uses "one", which is already held, so the count stays
    // at before + 3.
    s.Preload("eighth");
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(audio.ClipCount(), before + 3) << "playing the preloaded clip reads nothing more";
}

TEST_P(AudioSourceTest, PlayAgainRestartsFromTheStart) {
    StartAudio();
    AudioSource& s = Source("one");
    s.Play();
    Frames(6);
    s.Play();
    EXPECT_EQ(s.Time(), 0.0f);
    // Seven frames after the restart is 0.875 s into the clip, but 1.625 s after the first Play. A
    // Play that only let the old run continue would have ended two frames after the second call.
    Frames(7);
    EXPECT_TRUE(s.IsPlaying()) << "the restart keeps the full length";
    EXPECT_EQ(m_Audio->BusyChannelCount(), 1) << "a restart reuses, not adds, a channel";
}

TEST_P(AudioSourceTest, LoopKeepsPlayingAndTimeWrapsWithinOneCycle) {
    StartAudio();
    AudioSource& s = Source("one", true);
    s.Play();
    // After 2.5 s a loop of 1 s has gone round twice and stands at 0.5 s.
    Frames(20);  // 2.5 s
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 0.5f, 1e-5f);
    // A frame longer than the clip still lands inside one cycle.
    m_World.Frame(3.25);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 0.75f, 1e-5f);
    if (Device()) {
        EXPECT_EQ(Mix_Playing(s.Channel()), 1);
    }
}

TEST_P(AudioSourceTest, StopEndsTheClipAndItsOneShotsAtOnce) {
    AudioSystem& audio = StartAudio();
    AudioSource& s = Source("one", true);
    s.Play();
    s.PlayOneShot("half", 1.0f);
    Frames(2);
    // Read before Stop, because a stopped source no longer holds the channel, and the mixer check
    // below needs to know which one it was.
    const int channel = s.Channel();
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.Time(), 0.0f);
    EXPECT_EQ(audio.BusyChannelCount(), 0);
    if (Device()) {
        EXPECT_EQ(Mix_Playing(channel), 0);
    }
    // Ten frames are longer than a full cycle, so a loop that was merely delayed would show up
    // here.
    Frames(10);
    EXPECT_FALSE(s.IsPlaying()) << "a stopped loop stays stopped";
    s.Stop();  // stopping twice is harmless
}

TEST_P(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
    StartAudio();
    AudioSource& s = Source("one");
    s.Play();
    Frames(2);
    s.Pause();
    // A paused source counts as not playing, yet it keeps its channel and position. Code that must
    // tell paused from stopped has to ask IsPaused.
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    // 20 frames are 2.5 s, well beyond the clip's single second, so a pause that let time run on
    // would have ended it.
    Frames(20);
    EXPECT_FLOAT_EQ(s.Time(), 0.25f) << "a paused clip neither moves nor ends";
    if (Device()) {
        EXPECT_EQ(Mix_Paused(s.Channel()), 1);
    }
    s.UnPause();
    EXPECT_TRUE(s.IsPlaying());
    // Two frames before the pause and five after it make 0.875 s. The next frame completes the
    // second and ends the clip.
    Frames(5);
    EXPECT_TRUE(s.IsPlaying());
    Frames(1);
    EXPECT_FALSE(s.IsPlaying()) << "it plays the rest of its length after the pause";
}

TEST_P(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsIt) {
    AudioSystem& audio = StartAudio();

    AudioSource& a = Source("one", true, "A");
    a.Play();
    a.PlayOneShot("half", 1.0f);
    a.GetGameObject().SetActive(false);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 0) << "one-shots stop with their object";

    // A parent's deactivation reaches the source too.
    GameObject& parent = m_World.BaseScene().CreateObject("Parent");
    GameObject& child = m_World.BaseScene().CreateObject("Child", &parent);
    AudioSource& b = child.AddComponent<AudioSource>();
    b.clip = "one";
    // This clip does not loop, but no frame passes before the parent is deactivated, so it cannot
    // have ended by itself.
    b.Play();
    parent.SetActive(false);
    EXPECT_FALSE(b.IsPlaying());

    AudioSource& c = Source("one", true, "C");
    c.Play();
    c.SetEnabled(false);
    EXPECT_FALSE(c.IsPlaying());

    AudioSource& d = Source("one", true, "D");
    d.Play();
    // The reference d must not be used after this. The result is therefore read from the system's
    // channel count, once a frame has let the world deal with the destroyed object.
    m_World.Destroy(&d.GetGameObject());
    Frames(1);
    EXPECT_EQ(audio.BusyChannelCount(), 0) << "a destroyed source leaves no channel behind";
    Frames(10);  // and nothing refers to it any more
}

TEST_P(AudioSourceTest, PlayOnAwakePlaysEachTimeItIsEnabled) {
    StartAudio();
    // "Radio" leaves out playOnAwake and is still expected to play, which fixes the default as
    // true. "Empty" gives no fields at all and shows that playing on enable with no clip is
    // silently skipped.
    const nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource",
            "fields": {"clip": "one", "loop": true, "volume": 0.5, "pitch": 1.0, "mute": false}}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"clip": "one", "playOnAwake": false}}]},
        {"name": "Empty", "components": [{"type": "AudioSource"}]}
    ]})");
    engine::Scene& staging = m_World.CreateScene("Room");
    engine::SceneLoader loader{engine::ContentPaths(m_Root)};
    std::vector<std::string> errors;
    // gtest evaluates the streamed message only when the assertion fails, so errors.front() is not
    // touched while the list is empty.
    ASSERT_TRUE(loader.Build(scene, "room.json", staging, nullptr, errors)) << errors.front();
    // Building only fills the staging scene. The sources start when it is activated, with their
    // fields already set.
    m_World.Activate(staging);

    AudioSource* radio = m_World.Find("Radio")->GetComponent<AudioSource>();
    AudioSource* quiet = m_World.Find("Quiet")->GetComponent<AudioSource>();
    AudioSource* empty = m_World.Find("Empty")->GetComponent<AudioSource>();
    EXPECT_TRUE(radio->loop);
    EXPECT_FLOAT_EQ(radio->volume, 0.5f);
    EXPECT_TRUE(radio->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << "a source with no clip is not an error";

    Frames(3);
    // Three frames have moved the position to 0.375 s, so the 0 expected below can only come from
    // a fresh start, not from a resumed one.
    radio->GetGameObject().SetActive(false);
    radio->GetGameObject().SetActive(true);
    EXPECT_TRUE(radio->IsPlaying());
    EXPECT_EQ(radio->Time(), 0.0f) << "re-enabling starts it again from the start";
}

TEST_P(AudioSourceTest, SourcesEnabledBeforeTheSystemExistsStartWithIt) {
    engine::Scene& staging = m_World.CreateScene("Early");
    AudioSource& early = staging.CreateObject("Early").AddComponent<AudioSource>();
    early.clip = "one";
    AudioSource& held = staging.CreateObject("Held").AddComponent<AudioSource>();
    held.clip = "one";
    held.playOnAwake = false;
    m_World.Activate(staging);
    EXPECT_FALSE(early.IsPlaying()) << "no system yet: nothing can play";
    // Building the system picks up the sources that are already enabled and starts those with
    // playOnAwake set. "Held" proves that the flag is respected on this path too.
    StartAudio();
    EXPECT_TRUE(early.IsPlaying());
    EXPECT_FALSE(held.IsPlaying());
}

TEST_P(AudioSourceTest, PitchChangesHowFastTheClipRuns) {
    StartAudio();
    AudioSource& fast = Source("one", false, "Fast");
    fast.pitch = 2.0f;
    AudioSource& slow = Source("one", false, "Slow");
    slow.pitch = 0.5f;
    fast.Play();
    slow.Play();
    // At pitch 2, two frames of 0.125 s move the position by 0.5 s. Time is thus measured in the
    // clip, not in elapsed seconds.
    Frames(2);
    EXPECT_FLOAT_EQ(fast.Time(), 0.5f) << "Time is the position in the clip";
    Frames(1);
    EXPECT_TRUE(fast.IsPlaying());
    Frames(1);  // 0.5 s of real time: the whole clip at double speed
    EXPECT_FALSE(fast.IsPlaying());
    // 15 frames at half speed reach 0.9375 s of the clip. The sixteenth, at 2 s of real time,
    // reaches its end.
    Frames(11);  // 1.875 s
    EXPECT_TRUE(slow.IsPlaying());
    Frames(1);
    EXPECT_FALSE(slow.IsPlaying());
}

TEST_F(AudioMixerTest, OtherPitchesPlayResampledCopiesOfTheClip) {
    StartAudio();
    if (!Device()) GTEST_SKIP() << "no audio device: " << m_Audio->SilentReason();
    AudioSource& normal = Source("one", false, "Normal");
    AudioSource& fast = Source("one", false, "Fast");
    fast.pitch = 2.0f;
    AudioSource& slow = Source("one", false, "Slow");
    slow.pitch = 0.5f;
    normal.Play();
    fast.Play();
    slow.Play();
    // Mix_GetChunk tells which sample data a channel was given. Comparing the three chunks shows
    // that a pitch is realised by handing the mixer different data.
    const Mix_Chunk* base = Mix_GetChunk(normal.Channel());
    const Mix_Chunk* up = Mix_GetChunk(fast.Channel());
    const Mix_Chunk* down = Mix_GetChunk(slow.Channel());
    ASSERT_TRUE(base && up && down);
    // alen is in bytes, and doubling the pitch halves the data. The tolerance of 8 bytes is two
    // frames of 16-bit stereo, which leaves room for rounding at the end of the clip.
    EXPECT_NEAR(up->alen, base->alen / 2.0, 8.0);
    EXPECT_NEAR(down->alen, base->alen * 2.0, 8.0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Chunks are held in the format the device was opened with, so the samples may be read as
    // int16_t only if that format is native 16-bit.
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format == AUDIO_S16SYS) {
        // Twice as fast takes every other frame; half as fast puts a midpoint between neighbours.
        const auto* b = reinterpret_cast<const int16_t*>(base->abuf);
        const auto* u = reinterpret_cast<const int16_t*>(up->abuf);
        const auto* d = reinterpret_cast<const int16_t*>(down->abuf);
        // Samples are interleaved, so multiplying by the channel count picks the first channel of
        // a frame. For frame 10, the fast copy's frame 10 is base frame 20, the slow copy's frame
        // 20 is base frame 10, and its frame 21 is the mean of base frames 10 and 11, within 1 for
        // rounding.
        for (int frame : {10, 101, 777}) {
            EXPECT_EQ(u[frame * channels], b[2 * frame * channels]) << frame;
            EXPECT_EQ(d[2 * frame * channels], b[frame * channels]) << frame;
            EXPECT_NEAR(d[(2 * frame + 1) * channels], (b[frame * channels] + b[(frame + 1) * channels]) / 2.0, 1.0);
        }
    }
    // The copy is made once per pitch and shared.
    AudioSource& fast2 = Source("one", false, "Fast2");
    fast2.pitch = 2.0f;
    fast2.Play();
    // The pointers are compared, not the contents, because the point is that a second source at
    // the same pitch causes no second resampling.
    EXPECT_EQ(Mix_GetChunk(fast2.Channel()), up);
}

TEST_P(AudioSourceTest, PlaybackRunsOnRealTimeWhateverTheTimeScale) {
    StartAudio();
    AudioSource& s = Source("half");
    // With a time scale of 0 the game's scaled time stands still, yet the 0.5 s clip must still
    // end after four frames.
    m_World.GetClock().SetTimeScale(0.0f);
    s.Play();
    Frames(3);
    EXPECT_TRUE(s.IsPlaying());
    Frames(1);
    EXPECT_FALSE(s.IsPlaying()) << "a frozen game does not freeze its sounds";
}

TEST_P(AudioSourceTest, OneShotsPlayOverTheMainClipWithoutTouchingIt) {
    AudioSystem& audio = StartAudio();
    AudioSource& s = Source("one");
    s.Play();
    Frames(1);
    s.PlayOneShot("half", 0.5f);
    s.PlayOneShot("half", 0.5f);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.Time(), 0.125f) << "a one-shot neither restarts nor moves the main clip";
    // One channel for the main clip and one for each of the two one-shots. The same clip may
    // overlap itself.
    EXPECT_EQ(audio.BusyChannelCount(), 3);
    // Four frames are 0.5 s, the length of "half", and carry the main clip from 0.125 to 0.625 s.
    Frames(4);
    EXPECT_EQ(audio.BusyChannelCount(), 1) << "the one-shots end after their own length";
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.Time(), 0.625f);

    // A one-shot on a source that plays nothing else leaves IsPlaying false.
    AudioSource& other = Source("", false, "Other");
    other.PlayOneShot("half");
    // IsPlaying speaks for the main clip only. The running one-shot shows in the channel count,
    // where it joins the main clip of the first source.
    EXPECT_FALSE(other.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 2);
}

TEST_P(AudioSourceTest, WhenEveryChannelIsBusyTheOldestOneShotGivesWay) {
    // Three channels are just enough for the music and two one-shots, so the third one-shot has to
    // displace something.
    AudioSystem& audio = StartAudio(3);
    AudioSource& music = Source("one", true, "Music");
    music.Play();
    AudioSource& fx = Source("", false, "Fx");
    fx.PlayOneShot("one");   // oldest one-shot
    Frames(1);
    fx.PlayOneShot("half");
    fx.PlayOneShot("eighth");  // full: replaces the first one-shot
    EXPECT_EQ(audio.BusyChannelCount(), 3);
    EXPECT_TRUE(music.IsPlaying()) << "a one-shot never cuts a main clip";
    // These four frames end both "half" and "eighth". The first one-shot would be at 0.625 of its
    // 1 s here, so a count of 1 proves that it was the one replaced.
    Frames(4);  // the one-shot of "one" would still play here had it not been replaced
    EXPECT_EQ(audio.BusyChannelCount(), 1);

    // All channels held by main clips: a further clip is not played, with one warning.
    AudioSource& a = Source("one", true, "A");
    AudioSource& b = Source("one", true, "B");
    AudioSource& c = Source("one", true, "C");
    // The looping music still holds a channel, so a and b fill the remaining two and nothing is
    // left for c. There is no one-shot to give way, and the second attempt by c adds no further
    // warning.
    a.Play();
    b.Play();
    c.Play();
    c.Play();
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(WarningsContaining("channels are playing"), 1);
}

TEST_P(AudioSourceTest, AMissingClipWarnsOnceNamingTheFileAndPlaysNothing) {
    AudioSystem& audio = StartAudio();
    AudioSource& a = Source("nothing", false, "A");
    AudioSource& b = Source("nothing", true, "B");
    // Four requests from two sources, through both Play and PlayOneShot, all name the same clip.
    // The failure has to be remembered per clip, not per source or per call, for one warning to be
    // enough.
    a.Play();
    a.Play();
    b.Play();
    b.PlayOneShot("nothing");
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 0);
    const std::string file = (m_Root / "sounds" / "nothing.wav").string();
    EXPECT_EQ(WarningsContaining(file), 1) << "one warning for the clip, however often it is asked for";
    // The total is checked as well, so that the failed plays do not add a warning with another
    // text.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
    // Asking for a missing clip still yields a clip object, and callers have to test IsLoaded
    // before relying on it.
    EXPECT_FALSE(audio.GetClip("nothing").IsLoaded());

    // A source playing a good clip that is then switched to a missing one stops, as a restart would.
    AudioSource& c = Source("one", false, "C");
    c.Play();
    c.clip = "nothing";
    c.Play();
    EXPECT_FALSE(c.IsPlaying());
}

TEST_P(AudioSourceTest, PlayingADisabledSourceWarnsAndDoesNothing) {
    AudioSystem& audio = StartAudio();
    AudioSource& s = Source("one");
    // Play and PlayOneShot are both refused on an inactive object. Each refused call warns, so two
    // calls give two warnings, unlike a missing clip, which is reported once.
    s.GetGameObject().SetActive(false);
    s.Play();
    s.PlayOneShot("half");
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 0);
    EXPECT_EQ(WarningsContaining("disabled or its object inactive"), 2);
}

TEST_P(AudioSourceTest, SceneEventListsReachTheRegisteredOperations) {
    AudioSystem& audio = StartAudio();
    AudioSource& s = Source("one", true);
    // Scene files reach the component by name through this registry, so renaming a registered
    // field or operation breaks existing scenes even though the C++ code still compiles.
    const engine::TypeInfo* type = engine::Registry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"clip", "volume", "pitch", "loop", "playOnAwake", "mute"})
        EXPECT_NE(type->FindField(field), nullptr) << field;

    // Looks up an operation by name and argument kind together, then calls it as an event list
    // would. The ASSERT returns from the lambda only, so after a failed lookup the test itself
    // carries on.
    auto call = [&](const char* name, engine::ArgKind kind, std::string text = {}) {
        const engine::OperationInfo* op = type->FindOperation(name, kind);
        ASSERT_NE(op, nullptr) << name;
        engine::Argument argument;
        argument.kind = kind;
        argument.stringValue = std::move(text);
        op->Call(s, argument);
    };
    call("Play", engine::ArgKind::None);
    EXPECT_TRUE(s.IsPlaying());
    // The argument carries only the clip name. The one-shot takes a second channel beside the main
    // clip.
    call("PlayOneShot", engine::ArgKind::String, "half");
    EXPECT_EQ(audio.BusyChannelCount(), 2);
    call("Pause", engine::ArgKind::None);
    EXPECT_TRUE(s.IsPaused());
    call("UnPause", engine::ArgKind::None);
    EXPECT_TRUE(s.IsPlaying());
    call("Stop", engine::ArgKind::None);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(audio.BusyChannelCount(), 0);
}

TEST_P(AudioSourceTest, ListenerVolumeReadsBackClampedAndReachesEveryChannel) {
    AudioSystem& audio = StartAudio();
    struct Case {
        float set, expect;
    };
    // Values are clamped to 0..1 and NaN becomes 0. NaN needs its own case because comparisons
    // with it are false, so an ordinary clamp could let it through.
    for (Case c : {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{0.25f, 0.25f}, Case{-3.0f, 0.0f}, Case{7.0f, 1.0f},
                   Case{std::nanf(""), 0.0f}}) {
        audio.SetListenerVolume(c.set);
        EXPECT_EQ(audio.ListenerVolume(), c.expect) << c.set;
    }

    AudioSource& full = Source("one", true, "Full");
    AudioSource& half = Source("one", true, "Half");
    half.volume = 0.5f;
    AudioSource& muted = Source("one", true, "Muted");
    muted.mute = true;
    // The loop above ends with the NaN case, which leaves the listener volume at 0, so it has to
    // be raised before the channel volumes are checked.
    audio.SetListenerVolume(1.0f);
    full.Play();
    half.Play();
    muted.Play();
    half.PlayOneShot("one", 0.5f);
    // A one-shot's channel cannot be asked from its source, so the number is worked out: the three
    // main clips take channels 0 to 2 and the one-shot gets the next. Changing the order of the
    // plays above changes this number.
    const int oneShotChannel = 3;
    EXPECT_TRUE(muted.IsPlaying()) << "a muted source plays on, unheard";
    if (!Device()) return;  // the rest reads the mixer's channels

    // A volume of -1 makes Mix_Volume return the current value without changing it.
    auto volumeOf = [](int channel) { return Mix_Volume(channel, -1); };
    EXPECT_EQ(volumeOf(full.Channel()), MIX_MAX_VOLUME);
    EXPECT_EQ(volumeOf(half.Channel()), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(volumeOf(muted.Channel()), 0);
    // The one-shot's own 0.5 is multiplied by its source's volume of 0.5, which gives a quarter of
    // 128, that is 32.
    EXPECT_EQ(volumeOf(oneShotChannel), MIX_MAX_VOLUME / 4);

    // Sound off: every channel is silent at once, without waiting for a frame.
    audio.SetListenerVolume(0.0f);
    for (int ch : {full.Channel(), half.Channel(), muted.Channel(), oneShotChannel}) EXPECT_EQ(volumeOf(ch), 0) << ch;
    audio.SetListenerVolume(1.0f);
    EXPECT_EQ(volumeOf(full.Channel()), MIX_MAX_VOLUME);
    // The earlier levels return because they are worked out again from the source and one-shot
    // volumes. Scaling the mixer's current value would have stayed at 0 for good.
    EXPECT_EQ(volumeOf(oneShotChannel), MIX_MAX_VOLUME / 4);

    // A clip started while the sound is off starts silent.
    audio.SetListenerVolume(0.0f);
    AudioSource& late = Source("one", true, "Late");
    late.Play();
    EXPECT_EQ(volumeOf(late.Channel()), 0);

    // Field changes made by game code reach the mixer by the end of the frame.
    audio.SetListenerVolume(1.0f);
    // volume and mute are plain fields, so assigning them notifies nobody. The system picks the
    // change up during the frame, whereas SetListenerVolume acts at once.
    full.volume = 0.25f;
    muted.mute = false;
    Frames(1);
    EXPECT_EQ(volumeOf(full.Channel()), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(volumeOf(muted.Channel()), MIX_MAX_VOLUME);
}

TEST_P(AudioSourceTest, SourcesOutliveTheSystemSafely) {
    StartAudio();
    AudioSource& s = Source("one", true);
    s.Play();
    // The system goes while the source is still playing, so the source has to drop its link to it.
    // The calls that follow would otherwise reach a destroyed object.
    m_Audio.reset();
    EXPECT_FALSE(s.IsPlaying());
    s.Stop();
    s.Play();  // no system any more: nothing happens
    EXPECT_FALSE(s.IsPlaying());
    // Destroying the object is a further moment at which a source might try to reach its system.
    // The frame lets the world work through it with none present.
    m_World.Destroy(&s.GetGameObject());
    m_World.Frame(kFrame);
}

TEST_P(AudioSourceTest, ASourceThatFinishedPlaysOnTheSystemThatReplacedItsOld) {
    StartAudio();
    AudioSource& s = Source("eighth");
    s.Play();
    s.PlayOneShot("eighth");
    // One frame ends both the main clip and the one-shot, so the source has nothing running when
    // the systems change over.
    Frames(1);
    ASSERT_FALSE(s.IsPlaying());
    s.playOnAwake = true;  // a finished sound is not played again by a new system
    // A second system takes over the world's service (silent: the first holds the device), then the
    // first goes. The source must not still think it belongs to the first.
    AudioSettings settings;
    settings.contentRoot = m_Root;
    settings.headless = true;
    auto replacement = std::make_unique<AudioSystem>(m_World, settings);
    // The source is enabled and has playOnAwake set, yet it is not started here. Only sources that
    // have not already had their start are begun by a new system.
    EXPECT_EQ(replacement->BusyChannelCount(), 0);
    // The old system is destroyed after the new one has taken over, so its cleanup must not
    // withdraw the replacement. Play then has to find the new system.
    m_Audio.reset();
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(replacement->BusyChannelCount(), 1);
    replacement.reset();
}

TEST_P(AudioSourceTest, SteadyFramesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    StartAudio();
    AudioSource& music = Source("one", true, "Music");
    AudioSource& fx = Source("half", false, "Fx");
    music.Play();
    fx.Play();
    fx.PlayOneShot("eighth");
    m_World.Frame(kFrame);  // the first frame sizes the world's own lists
    long allocations = 0;
    {
        // The counter covers this block only. Its result is copied out before the block ends, and
        // the EXPECT calls come after it, so allocations made by gtest are not counted.
        testing_support::CountAllocations counting;
        // 40 frames are 5 s, so the music wraps five times. fx, already one frame in, reaches its
        // 0.5 s in the third counted frame, which puts the release of a channel under the count
        // too.
        for (int i = 0; i < 40; ++i) {
            // The volume runs through 0, 0.25, 0.5 and 0.75, so it differs from one frame to the
            // next and the update is not skipped as unchanged.
            music.volume = (i % 4) / 4.0f;  // the mixer gets new volumes
            m_World.Frame(kFrame);          // fx and the one-shot end in here, the loop wraps
        }
        allocations = counting.Count();
    }
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(allocations, 0);
}

// The volume each channel gets is the source's, times its bus's, times the sound setting's; the engine's
// figure and the mixer's own must agree.
TEST_P(AudioSourceTest, BusVolumesScaleOnlyTheirOwnChannelsUnderTheSoundSetting) {
    AudioSystem& audio = StartAudio();
    AudioSource& music = Source("one", true, "Music");
    // fx is left without a bus on purpose: the cases below show it following the Effects bus,
    // which is therefore the default.
    music.bus = engine::AudioBus::Music;
    AudioSource& fx = Source("one", true, "Fx");
    fx.volume = 0.5f;
    music.Play();
    fx.Play();
    fx.PlayOneShot("one", 0.5f);
    // Channels are handed out in the order of the plays: music gets 0, fx 1 and the one-shot 2.
    const int oneShot = 2;
    ASSERT_EQ(audio.BusyChannelCount(), 3);

    struct Case {
        float musicBus, effectsBus, listener;
        int music, fx, oneShot;  // 0..128
    };
    // With a music bus, effects bus and listener of 0.5 each, music gets 128 * 0.5 * 0.5 = 32, fx
    // with its own 0.5 gets 16, and the one-shot, at 0.5 of fx, gets 8.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 128, 64, 32},  {0.5f, 1.0f, 1.0f, 64, 64, 32},  {1.0f, 0.25f, 1.0f, 128, 16, 8},
        {0.0f, 1.0f, 1.0f, 0, 64, 32},    {0.5f, 0.5f, 0.0f, 0, 0, 0},     {0.5f, 0.5f, 0.5f, 32, 16, 8},
        {2.0f, -1.0f, 1.0f, 128, 0, 0},   // out of range: clamped like the listener volume
    };
    for (const Case& c : cases) {
        audio.SetBusVolume(engine::AudioBus::Music, c.musicBus);
        audio.SetBusVolume(engine::AudioBus::Effects, c.effectsBus);
        audio.SetListenerVolume(c.listener);
        const std::string what = "music bus " + std::to_string(c.musicBus) + ", effects bus " +
                                 std::to_string(c.effectsBus) + ", sound " + std::to_string(c.listener);
        // At once, without waiting for the end of the frame.
        EXPECT_EQ(audio.MixerVolume(music.Channel()), c.music) << what;
        EXPECT_EQ(audio.MixerVolume(fx.Channel()), c.fx) << what;
        EXPECT_EQ(audio.MixerVolume(oneShot), c.oneShot) << what;
        if (Device()) {
            EXPECT_EQ(Mix_Volume(music.Channel(), -1), c.music) << what;
            EXPECT_EQ(Mix_Volume(fx.Channel(), -1), c.fx) << what;
            EXPECT_EQ(Mix_Volume(oneShot, -1), c.oneShot) << what;
        }
    }
    // The last case asked for 2 and -1. The getters return the clamped values, not the ones that
    // were passed in.
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Music), 1.0f);
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Effects), 0.0f);

    // A sound started later begins under the bus's volume.
    audio.SetListenerVolume(1.0f);
    audio.SetBusVolume(engine::AudioBus::Music, 0.25f);
    AudioSource& late = Source("one", true, "LateMusic");
    late.bus = engine::AudioBus::Music;
    late.Play();
    EXPECT_EQ(audio.MixerVolume(late.Channel()), 32);
    // -1 is what Channel() gives for a source that is not playing, and ChannelCount() is one past
    // the last channel. Both are answered with -1, which cannot be mistaken for a volume of 0.
    EXPECT_EQ(audio.MixerVolume(-1), -1);
    EXPECT_EQ(audio.MixerVolume(audio.ChannelCount()), -1);
}

TEST(AudioDistance, GainFallsLinearlyFromTheNearToTheFarDistance) {
    struct Case {
        float distance, nearest, farthest, gain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Between the two distances the gain is (farthest - distance) / (farthest - nearest): at 5.5
    // with 1..10 that is 4.5 / 9 = 0.5. With a near distance of -1 taken as 0, a distance of 2 and
    // a far one of 4 give 2 / 4. Infinite or NaN input must end in silence, not in a NaN volume.
    for (Case c : {Case{0.0f, 1.0f, 10.0f, 1.0f}, Case{1.0f, 1.0f, 10.0f, 1.0f}, Case{5.5f, 1.0f, 10.0f, 0.5f},
                   Case{10.0f, 1.0f, 10.0f, 0.0f}, Case{30.0f, 1.0f, 10.0f, 0.0f},
                   Case{3.0f, 4.0f, 2.0f, 1.0f},    // inside the near distance, whatever the far one
                   Case{5.0f, 4.0f, 2.0f, 0.0f},    // far below near: nothing between them to fade over
                   Case{2.0f, -1.0f, 4.0f, 0.5f},   // a negative near distance counts as 0
                   Case{inf, 1.0f, 10.0f, 0.0f}, Case{std::nanf(""), 1.0f, 10.0f, 0.0f},
                   Case{50.0f, 1.0f, inf, 0.0f}}) {
        EXPECT_FLOAT_EQ(AudioSystem::DistanceGain(c.distance, c.nearest, c.farthest), c.gain)
            << c.distance << " m with " << c.nearest << ".." << c.farthest;
    }
}

TEST_P(AudioSourceTest, SpatialSourcesFadeWithTheDistanceToTheListener) {
    AudioSystem& audio = StartAudio();
    GameObject& ear = m_World.BaseScene().CreateObject("Ear");
    engine::AudioListener& listener = ear.AddComponent<engine::AudioListener>();
    // Enabling the listener component is enough to register it with a running system. No frame is
    // needed.
    EXPECT_EQ(audio.Listener(), &listener);

    AudioSource& clock = Source("one", true, "Clock");
    clock.spatial = true;  // 1..10 m
    // The ear is at the origin, so the clock is 5.5 away and the gain is 0.5. The position is set
    // before Play because the first volume is worked out there, without waiting for a frame.
    clock.GetNode().SetPosition({0.0f, 0.0f, 5.5f});
    AudioSource& flat = Source("one", true, "Flat");
    flat.GetNode().SetPosition({0.0f, 0.0f, 50.0f});
    clock.Play();
    flat.Play();
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 64) << "half way between near and far, from its first frame";
    EXPECT_EQ(audio.MixerVolume(flat.Channel()), 128) << "a source that is not spatial is heard everywhere";

    ear.GetNode().SetPosition({0.0f, 0.0f, 12.0f});
    Frames(1);
    // The distance is 12 - 5.5 = 6.5, so 3.5 / 9 * 128 = 49.8, which is rounded to 50 and not cut
    // to 49.
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 50) << "6.5 m from the new place: (10 - 6.5) / 9 of full";
    ear.GetNode().SetPosition({0.0f, 0.0f, 20.0f});
    Frames(1);
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 0);
    EXPECT_TRUE(clock.IsPlaying()) << "out of hearing it plays on, so it is in step when the player comes back";
    if (Device()) {
        EXPECT_EQ(Mix_Volume(clock.Channel(), -1), 0);
    }

    // The fade sits under the bus and the source's own volume.
    ear.GetNode().SetPosition({0.0f, 0.0f, 0.0f});
    clock.volume = 0.5f;
    audio.SetBusVolume(engine::AudioBus::Effects, 0.5f);
    Frames(1);
    // The distance gain is 0.5 again, and with the source volume and the bus at 0.5 each the
    // result is 128 / 8 = 16.
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 16);
    audio.SetBusVolume(engine::AudioBus::Effects, 1.0f);

    // Without a listener there is nowhere to hear from: full volume.
    ear.SetActive(false);
    EXPECT_EQ(audio.Listener(), nullptr);
    Frames(1);
    // The distance gain is left out entirely, so only the source's own volume of 0.5 remains: 64.
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 64);
    // Made active again so that it is the current listener when it is destroyed. Destroying an
    // inactive one would not test whether the system lets go of it.
    ear.SetActive(true);
    m_World.Destroy(&ear);
    Frames(1);
    EXPECT_EQ(audio.Listener(), nullptr) << "a destroyed listener must not be read again";
    EXPECT_EQ(audio.MixerVolume(clock.Channel()), 64);
}

TEST_P(AudioSourceTest, AListenerEnabledBeforeTheSystemIsFoundByIt) {
    GameObject& ear = m_World.BaseScene().CreateObject("Ear");
    engine::AudioListener& listener = ear.AddComponent<engine::AudioListener>();
    // The listener was enabled when there was no system to register with, so the new system has to
    // look for it while it is being built.
    AudioSystem& audio = StartAudio();
    EXPECT_EQ(audio.Listener(), &listener);
    m_Audio.reset();
    m_World.Destroy(&ear);  // after its system: must not reach back into it
    m_World.Frame(kFrame);
}

// The music player in a world of two scenes' worth of objects: one player that stays, and tracks asked
// for by scenes as they come and go.
class MusicPlayerTest : public AudioSourceTest {
protected:
    // The player has to exist before SceneWithMusic is called, since a track is requested as soon
    // as its object is enabled and is not played if no player is found.
    engine::MusicPlayer& Player(float fadeSeconds = 1.0f) {
        GameObject& o = m_World.BaseScene().CreateObject("Music");
        engine::MusicPlayer& player = o.AddComponent<engine::MusicPlayer>();
        player.fadeSeconds = fadeSeconds;
        return player;
    }
    GameObject& SceneWithMusic(const std::string& clip) {
        // Made inactive so the clip is set before it is enabled, as a loaded scene's would be.
        GameObject& o = m_World.BaseScene().CreateObject("SceneMusic-" + clip);
        o.SetActive(false);
        o.AddComponent<engine::SceneMusic>().clip = clip;
        o.SetActive(true);
        return o;
    }
    // Returns the source itself so that a test can compare pointers and positions, and so tell a
    // track that carried on from one that was started again. Null means the clip is not playing.
    const AudioSource* PlayingSource(engine::MusicPlayer& player, const std::string& clip) const {
        std::vector<AudioSource*> sources;
        player.GetGameObject().GetComponents(sources);
        for (AudioSource* s : sources)
            if (s->IsPlaying() && s->clip == clip) return s;
        return nullptr;
    }
    /// The music channels as (clip, mixer volume), in channel order.
    std::vector<std::pair<std::string, int>> Playing(engine::MusicPlayer& player) const {
        std::vector<std::pair<std::string, int>> out;
        std::vector<AudioSource*> sources;
        // The player plays through AudioSource components on its own object. Those not playing are
        // left out, so comparing the whole list also proves that no other track is still running.
        player.GetGameObject().GetComponents(sources);
        for (AudioSource* s : sources)
            if (s->IsPlaying()) out.emplace_back(s->clip, m_Audio->MixerVolume(s->Channel()));
        return out;
    }
};

// Tests written for MusicPlayerTest need their own instantiation, because gtest ties parameters to
// the suite name and does not take them over from the base class.
INSTANTIATE_TEST_SUITE_P(AudioModes, MusicPlayerTest, testing::Values(Mode::Headless, Mode::DummyDevice), ModeName);

TEST_P(MusicPlayerTest, ScenesCrossFadeTheirTracksOnTheMusicBus) {
    AudioSystem& audio = StartAudio();
    engine::MusicPlayer& player = Player(1.0f);  // 8 frames
    SceneWithMusic("one");
    EXPECT_EQ(player.CurrentClip(), "one");
    EXPECT_EQ(player.Level("one"), 0.0f) << "the first track fades in too";
    Frames(4);
    EXPECT_FLOAT_EQ(player.Level("one"), 0.5f);
    Frames(4);
    EXPECT_FLOAT_EQ(player.Level("one"), 1.0f);
    EXPECT_EQ(Playing(player), (std::vector<std::pair<std::string, int>>{{"one", 128}}));

    audio.SetBusVolume(engine::AudioBus::Music, 0.5f);
    audio.SetBusVolume(engine::AudioBus::Effects, 0.0f);
    // One frame after the fade ended, the level stays at 1, so 64 comes from the music bus alone.
    // With the effects bus at 0, a track on the wrong bus would be silent.
    Frames(1);
    EXPECT_EQ(Playing(player), (std::vector<std::pair<std::string, int>>{{"one", 64}})) << "music sits under the music bus only";
    audio.SetBusVolume(engine::AudioBus::Music, 1.0f);

    // The next scene's track: the old one fades out while the new one fades in, paused game or not.
    m_World.GetClock().SetTimeScale(0.0f);
    GameObject& house = SceneWithMusic("half");
    EXPECT_EQ(player.CurrentClip(), "half");
    // Half of the one-second fade, so both tracks stand at 0.5, or 64. It is also the full length
    // of "half", which still plays afterwards because tracks loop.
    Frames(4);
    EXPECT_FLOAT_EQ(player.Level("one"), 0.5f);
    EXPECT_FLOAT_EQ(player.Level("half"), 0.5f);
    EXPECT_EQ(Playing(player), (std::vector<std::pair<std::string, int>>{{"one", 64}, {"half", 64}}));
    Frames(4);
    EXPECT_EQ(Playing(player), (std::vector<std::pair<std::string, int>>{{"half", 128}})) << "a faded-out track stops";
    m_World.GetClock().SetTimeScale(1.0f);

    // The same scene again (or another asking for the playing track) does not restart it.
    m_World.Destroy(&house);
    Frames(1);
    const AudioSource* playing = PlayingSource(player, "half");
    ASSERT_NE(playing, nullptr) << "a scene going away leaves its music playing";
    // No frame passes between this reading and the comparison, so the position must be exactly
    // equal. A restart would have set it back to 0.
    const float position = playing->Time();
    SceneWithMusic("half");
    EXPECT_EQ(playing->Time(), position);
    EXPECT_FLOAT_EQ(player.Level("half"), 1.0f);
    EXPECT_EQ(Playing(player).size(), 1u);

    // Back and forth faster than a fade: the track going out turns round where it is, the newest
    // request wins, and nothing is left playing unheard.
    SceneWithMusic("one");
    // Two of the fade's eight frames take "half" down to 0.75 and bring "one" up to 0.25.
    Frames(2);
    const float halfAt = playing->Time();
    SceneWithMusic("half");
    EXPECT_FLOAT_EQ(player.Level("half"), 0.75f);
    EXPECT_EQ(PlayingSource(player, "half"), playing);
    EXPECT_EQ(playing->Time(), halfAt) << "not started over";
    // Both levels need only two frames to get back to 1 and 0. The remaining frames would reveal a
    // track that kept playing at zero volume.
    Frames(10);
    EXPECT_EQ(Playing(player), (std::vector<std::pair<std::string, int>>{{"half", 128}}));

    // The current clip is cleared at once, but the sound fades out over the usual eight frames
    // before its channel is released.
    player.Stop();
    EXPECT_EQ(player.CurrentClip(), "");
    Frames(8);
    EXPECT_TRUE(Playing(player).empty());
    EXPECT_EQ(audio.BusyChannelCount(), 0);
}

TEST_P(MusicPlayerTest, WithoutAPlayerASceneTrackWarnsAndPlaysNothing) {
    AudioSystem& audio = StartAudio();
    SceneWithMusic("one");
    EXPECT_EQ(WarningsContaining("no MusicPlayer"), 1);
    EXPECT_EQ(audio.BusyChannelCount(), 0);
}

} // namespace
