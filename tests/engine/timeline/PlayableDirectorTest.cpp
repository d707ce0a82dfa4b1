// The cut-scene player on a small stage: what each kind of track shows at the playhead while playing, after a
// jump of the playhead and after stopping, the end of a timeline and a skip to just before it, signals, and a
// play started by the timeline's own content.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/timeline/SignalReceiver.h"
#include "engine/vcam/VirtualCamera.h"
#include "tests/engine/timeline/TimelineTestWorld.h"
#include "tests/support/AllocationCounter.h"
#include <cmath>
#include <vector>

using engine::DirectorState;
using timeline_test::kStep;
using timeline_test::Stage;
using timeline_test::WriteTimeline;

namespace {

// One stage for all tests. Director and Speaker do not start by themselves, and Span and Shot
// begin inactive, so a change to them comes from a timeline. The signal Again carries an event
// that makes the same director play "Second".
constexpr const char* kScene = R"({"objects": [
  {"name": "Director", "components": [{"type": "PlayableDirector", "fields": {"playOnAwake": false}}]},
  {"name": "Span", "active": false},
  {"name": "Box", "position": [0, 0, 9]},
  {"name": "Puppet", "components": [{"type": "Animator"}], "children": [{"name": "Arm"}]},
  {"name": "Holder", "components": [{"type": "Animator", "fields": {"controller": "Rest"}}], "children": [{"name": "Arm"}]},
  {"name": "RenderCamera", "components": [{"type": "CameraBrain", "fields": {"DefaultBlend": {"style": "Linear", "time": 0.5}}}]},
  {"name": "Game", "position": [0, 1, -5], "components": [{"type": "VirtualCamera", "fields": {"Priority": 10}}]},
  {"name": "Shot", "active": false, "position": [5, 1, 0], "components": [{"type": "VirtualCamera", "fields": {"Priority": 0}}]},
  {"name": "Receiver", "components": [{"type": "SignalReceiver", "fields": {"signals": [
     {"signal": "Ping"}, {"signal": "Late"}, {"signal": "Again", "events": [
        {"target": "@Director:PlayableDirector", "operation": "PlayTimeline", "argument": "Second"}]}]}}]},
  {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}
]})";

// Looks through the whole log history, so the part searched for should be specific enough not to
// match an unrelated message.
bool Logged(std::string_view part) {
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.message.find(part) != std::string::npos) return true;
    return false;
}

/// Frames (after the current one) until the playhead has moved `seconds`.
int FramesFor(double seconds) { return static_cast<int>(std::ceil(seconds / kStep - 1e-9)); }

// Records each named signal with the playhead's time at that moment. The listeners hold a pointer
// to this object, so it must stay in place while the stage runs.
struct SignalLog {
    std::vector<std::pair<std::string, double>> fired;
    SignalLog(Stage& s, std::initializer_list<const char*> names) {
        auto& receiver = s.Get<engine::SignalReceiver>("Receiver");
        for (const char* name : names) {
            engine::PlayableDirector* director = &s.Director();
            // Find gives an index into the receiver's signals, so each name must be one that the
            // scene lists.
            receiver.signals[static_cast<size_t>(receiver.Find(name))].events.AddListener(
                [this, name, director] { fired.emplace_back(name, director->Time()); });
        }
    }
    int Count(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto& f : fired) n += f.first == name;
        return n;
    }
};

} // namespace

TEST(PlayableDirector, ActivationFollowsThePlayheadWhilePlayingAndAfterJumps) {
    WriteTimeline("Spans", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 1, "end": 3}]}], "duration": 4})");
    Stage s(kScene);
    engine::PlayableDirector& d = s.Director();
    engine::GameObject& span = s.Object("Span");
    d.PlayTimeline("Spans");
    ASSERT_EQ(d.State(), DirectorState::Playing);
    EXPECT_DOUBLE_EQ(d.Duration(), 4.0);
    // 64 frames make a second. The loop stops at frame 255, one short of the end at 4 s, so the
    // director is still playing for the jumps below.
    for (int frame = 1; frame <= 64 * 4 - 1; ++frame) {
        s.Frames(1);
        const double t = frame * kStep;
        // The start belongs to the span and the end does not: frame 64 switches it on and frame
        // 192 switches it off.
        ASSERT_EQ(span.ActiveSelf(), t >= 1.0 && t < 3.0) << "at " << t << " s";
    }
    // Jumps: into the span, out of it before and after, and over it in one step.
    d.SetTime(2.0);
    // The frame after SetTime evaluates the set time without adding a step to it.
    s.Frames(1);
    EXPECT_DOUBLE_EQ(d.Time(), 2.0) << "a set playhead is shown as it is";
    EXPECT_TRUE(span.ActiveSelf());
    // Back before the start of the span, so a clip already shown has to be undone.
    d.SetTime(0.5);
    s.Frames(1);
    EXPECT_FALSE(span.ActiveSelf());
    d.Pause();
    // While paused, setting the time alone is not relied on to update the stage; Evaluate applies
    // it.
    d.SetTime(1.5);
    d.Evaluate();
    EXPECT_TRUE(span.ActiveSelf()) << "a paused director shows a set playhead on Evaluate";
    s.Frames(10);
    EXPECT_DOUBLE_EQ(d.Time(), 1.5) << "and stands still";
    d.Resume();
    // From 1.5 to 3.5 the playhead leaves the span at its far side without ever standing on the
    // end.
    d.SetTime(3.5);
    s.Frames(1);
    EXPECT_FALSE(span.ActiveSelf());
}

TEST(PlayableDirector, SkippingToJustBeforeTheEndPlaysTheRestAndEnds) {
    // No duration is given, so the timeline lasts until its last content, at 12 s.
    WriteTimeline("Twelve", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 12}]},
        {"type": "Signal", "target": "Receiver", "markers": [{"time": 6, "signal": "Ping"}, {"time": 12, "signal": "Late"}]}]})");
    Stage s(kScene);
    SignalLog log(s, {"Ping", "Late"});
    engine::PlayableDirector& d = s.Director();
    d.PlayTimeline("Twelve");
    EXPECT_TRUE(s.Object("Span").ActiveSelf()) << "Play shows the start in the call";
    s.Frames(64);
    // From 1 s to 11.9 s, over the marker at 6 s.
    d.SetTime(d.Duration() - 0.1);
    s.Frames(1);
    EXPECT_DOUBLE_EQ(d.Time(), 11.9);
    EXPECT_TRUE(s.Object("Span").ActiveSelf());
    EXPECT_EQ(log.Count("Ping"), 0) << "a marker jumped over does not fire";
    // 0.1 s is 6.4 steps, rounded up to 7. Six frames reach 11.99375 s, still playing, and the
    // seventh passes 12 s.
    const int rest = FramesFor(0.1);
    s.Frames(rest - 1);
    EXPECT_EQ(d.State(), DirectorState::Playing) << "the last tenth of a second plays";
    EXPECT_TRUE(s.Object("Span").ActiveSelf());
    s.Frames(1);
    EXPECT_EQ(d.State(), DirectorState::Stopped);
    EXPECT_FALSE(s.Object("Span").ActiveSelf()) << "the span ends with the timeline";
    EXPECT_EQ(log.Count("Late"), 1) << "a marker at the very end fires at the last evaluation";
    // The playhead stops exactly at the duration and does not keep the rest of the last step.
    EXPECT_DOUBLE_EQ(d.Time(), 12.0);
}

TEST(PlayableDirector, WrapModesAtTheEnd) {
    WriteTimeline("Short", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 0.5}]},
        {"type": "Signal", "target": "Receiver", "markers": [{"time": 0, "signal": "Ping"}]}], "duration": 1})");
    for (engine::DirectorWrapMode mode : {engine::DirectorWrapMode::None, engine::DirectorWrapMode::Hold, engine::DirectorWrapMode::Loop}) {
        // A new stage for each mode, so no state or signal count carries over.
        Stage s(kScene);
        SignalLog log(s, {"Ping"});
        engine::PlayableDirector& d = s.Director();
        d.wrapMode = mode;
        d.PlayTimeline("Short");
        // 80 frames go a quarter of a second past the end at 1 s: None has stopped, Hold stands at
        // 1.0 and Loop is at 0.25 in its second round.
        s.Frames(64 + 16); // 1.25 s
        const int m = static_cast<int>(mode);
        switch (mode) {
        case engine::DirectorWrapMode::None:
            EXPECT_EQ(d.State(), DirectorState::Stopped);
            EXPECT_EQ(log.Count("Ping"), 1);
            break;
        case engine::DirectorWrapMode::Hold:
            EXPECT_EQ(d.State(), DirectorState::Playing) << m;
            EXPECT_DOUBLE_EQ(d.Time(), 1.0);
            // Holding the end means showing what the timeline has at 1 s, and the span was over at
            // 0.5 s.
            EXPECT_FALSE(s.Object("Span").ActiveSelf());
            EXPECT_EQ(log.Count("Ping"), 1);
            break;
        case engine::DirectorWrapMode::Loop:
            EXPECT_EQ(d.State(), DirectorState::Playing);
            EXPECT_DOUBLE_EQ(d.Time(), 0.25);
            EXPECT_TRUE(s.Object("Span").ActiveSelf()) << "the second round shows the span again";
            EXPECT_EQ(log.Count("Ping"), 2) << "the start marker fires on every round";
            break;
        }
    }
}

TEST(PlayableDirector, ActivationPostPlaybackStates) {
    // A postPlayback setting, Span's state before playing, whether Stop cuts the clip short, and
    // the state expected afterwards.
    struct Case {
        const char* postPlayback;
        bool initiallyActive;
        bool stopMidSpan;
        bool expected;
    };
    const Case cases[] = {
        {"LeaveAsIs", false, false, false}, // the last evaluation at the end switched it off
        {"LeaveAsIs", false, true, true},   // stopped while on: left on
        {"Active", false, false, true},
        {"Inactive", true, true, false},
        {"Revert", false, true, false},
        {"Revert", true, false, true},
    };
    for (const Case& c : cases) {
        // The clip runs from 0.25 s to 1 s, and its end is also the end of the timeline.
        WriteTimeline("Post", std::string(R"({"tracks": [{"type": "Activation", "target": "Span", "postPlayback": ")") + c.postPlayback +
                                  R"(", "clips": [{"start": 0.25, "end": 1}]}]})");
        Stage s(kScene);
        s.Object("Span").SetActive(c.initiallyActive);
        s.Director().PlayTimeline("Post");
        if (c.stopMidSpan) {
            // 32 frames reach 0.5 s, inside the clip.
            s.Frames(32);
            ASSERT_TRUE(s.Object("Span").ActiveSelf());
            s.Director().Stop();
        } else {
            // 70 frames go past the end at frame 64, so the director stops by itself.
            s.Frames(70);
        }
        EXPECT_EQ(s.Director().State(), DirectorState::Stopped);
        EXPECT_EQ(s.Object("Span").ActiveSelf(), c.expected) << c.postPlayback << (c.stopMidSpan ? ", stopped mid-span" : ", ran out");
    }
}

TEST(PlayableDirector, SignalsFireOncePerPassAndRetroactiveOnesAlsoWhenJumpedOver) {
    WriteTimeline("Signals", R"({"tracks": [{"type": "Signal", "target": "Receiver", "markers": [
        {"time": 0, "signal": "Ping"}, {"time": 1, "signal": "Ping"}, {"time": 2, "signal": "Late", "retroactive": true}]}], "duration": 3})");
    {
        Stage s(kScene);
        SignalLog log(s, {"Ping", "Late"});
        s.Director().PlayTimeline("Signals");
        ASSERT_EQ(log.fired.size(), 1u) << "the start marker fires inside Play";
        // 193 frames are one more than the 3 s need, so the whole timeline has been played.
        s.Frames(64 * 3 + 1);
        ASSERT_EQ(log.fired.size(), 3u);
        EXPECT_EQ(log.fired[1].first, "Ping");
        // A tolerance of half a step admits only the frame nearest to 1 s.
        EXPECT_NEAR(log.fired[1].second, 1.0, kStep / 2) << "on the frame the playhead reaches it";
        EXPECT_EQ(log.fired[2].first, "Late");
    }
    {
        Stage s(kScene);
        SignalLog log(s, {"Ping", "Late"});
        s.Director().PlayTimeline("Signals");
        // The jump passes the plain marker at 1 s and the retroactive one at 2 s in a single
        // evaluation.
        s.Director().SetTime(2.5);
        s.Frames(1);
        EXPECT_EQ(log.Count("Ping"), 1) << "the marker at 1 s was jumped over";
        EXPECT_EQ(log.Count("Late"), 1) << "a retroactive marker fires when jumped over";
        s.Director().SetTime(0.5); // backwards: nothing fires, the marker at 1 s plays again
        // The first frame shows 0.5 s and the other 39 reach about 1.11 s: past the marker at 1 s
        // but short of the one at 2 s.
        s.Frames(40);
        EXPECT_EQ(log.Count("Ping"), 2);
        EXPECT_EQ(log.Count("Late"), 1);
    }
}

TEST(PlayableDirector, TransformKeysMoveTheObjectAndStoppingPutsItBack) {
    // Box has smoothing off, so its values halfway are plain averages, and it keeps the default
    // revert. Span turns revert off, so the two show both endings.
    WriteTimeline("Slide", R"({"tracks": [
        {"type": "Transform", "target": "Box", "smooth": false, "keys": [
            {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]}, {"time": 2, "position": [2, 0, 0], "rotation": [0, 90, 0]}]},
        {"type": "Transform", "target": "Span", "revert": false, "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [0, 4, 0]}]}],
        "duration": 3})");
    Stage s(kScene);
    engine::Node& box = s.Object("Box").GetNode();
    s.Director().PlayTimeline("Slide");
    // One second is halfway between the keys: x is 1 and the turn is 45 degrees.
    s.Frames(64);
    EXPECT_NEAR(box.Position().x, 1.0f, 1e-5f) << "straight between keys";
    EXPECT_NEAR(engine::Mathf::Angle(box.Rotation(), engine::Mathf::Euler(0, 45, 0)), 0.0f, 0.01f);
    // Now at 2.25 s, after the last key but before the end of the timeline.
    s.Frames(64 + 16);
    EXPECT_NEAR(box.Position().x, 2.0f, 1e-5f) << "the last key holds";
    // 208 frames in all make 3.25 s, past the duration of 3 s.
    s.Frames(64);
    EXPECT_EQ(s.Director().State(), DirectorState::Stopped);
    // The scene places Box at z = 9 while both keys have z = 0, so a 9 here can come only from the
    // restored position.
    EXPECT_NEAR(box.Position().z, 9.0f, 1e-5f) << "a reverting track puts the object back";
    EXPECT_NEAR(box.Position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.Object("Span").GetNode().Position().y, 4.0f, 1e-5f) << "one without revert leaves it at the end";
}

TEST(PlayableDirector, CameraShotsTakeOverTheBrainAndGiveItBack) {
    WriteTimeline("Shots", R"({"tracks": [{"type": "Camera", "clips": [{"start": 0.5, "end": 2, "camera": "Shot", "priority": 50}]}], "duration": 3})");
    Stage s(kScene);
    auto& brain = s.Get<engine::CameraBrain>("RenderCamera");
    auto& shot = s.Get<engine::VirtualCamera>("Shot");
    auto& game = s.Get<engine::VirtualCamera>("Game");
    // Lets the brain settle on Game, which has priority 10, before a timeline interferes.
    s.Frames(2);
    ASSERT_EQ(brain.ActiveVirtualCamera(), &game);
    s.Director().PlayTimeline("Shots");
    // 32 frames bring the playhead to the start of the shot at 0.5 s.
    s.Frames(FramesFor(0.5));
    EXPECT_TRUE(shot.GetGameObject().ActiveSelf());
    // The clip's 50 replaces the camera's own 0 and beats Game's 10.
    EXPECT_EQ(shot.Priority, 50);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &shot);
    EXPECT_TRUE(brain.IsBlending()) << "the brain blends to the shot";
    // 39 frames last longer than the brain's blend of 0.5 s.
    s.Frames(FramesFor(0.6));
    EXPECT_NEAR(brain.GetNode().Position().x, 5.0f, 1e-4f) << "the blend is over: the shot shows";
    // The playhead is now at about 2.11 s: the shot is over but the timeline still plays, so the
    // camera is given back by the clip's end and not by stopping.
    s.Frames(FramesFor(1.0));
    EXPECT_FALSE(shot.GetGameObject().ActiveSelf()) << "the shot's camera goes back to how it was";
    EXPECT_EQ(shot.Priority, 0);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &game);
    s.Frames(FramesFor(0.6));
    EXPECT_NEAR(brain.GetNode().Position().z, -5.0f, 1e-4f) << "and the brain has blended back";
}

TEST(PlayableDirector, AnimationClipsBlendOverTheCharacterWithOrWithoutItsStateMachine) {
    WriteTimeline("Lift", R"({"tracks": [
        {"type": "Animation", "target": "Puppet", "clips": [{"start": 0, "end": 2, "clip": "Lift", "easeIn": 0.5, "easeOut": 0.5}]},
        {"type": "Animation", "target": "Holder", "clips": [{"start": 0, "end": 2, "clip": "Lift", "easeIn": 0.5, "easeOut": 0.5}]}]})");
    Stage s(kScene);
    // The state machine needs to pose the arm before the timeline starts, as the next assertion
    // checks.
    s.Frames(2);
    engine::Node& free = s.Object("Puppet/Arm").GetNode();
    engine::Node& held = s.Object("Holder/Arm").GetNode();
    ASSERT_NEAR(held.LocalPosition().y, 0.5f, 1e-5f) << "the holder's state machine holds its arm at 0.5";
    s.Director().PlayTimeline("Lift");
    s.Frames(16); // 0.25 s: halfway through the fade in, the clip at 0.25 of its lift
    // Half of the clip's 0.25 on top of half of 0 gives 0.125; for the holder, half of 0.25 plus
    // half of 0.5 gives 0.375.
    EXPECT_NEAR(free.LocalPosition().y, 0.125f, 1e-4f) << "no state machine: blended from where the arm stood";
    EXPECT_NEAR(held.LocalPosition().y, 0.375f, 1e-4f) << "blended from the state machine's pose";
    s.Frames(48); // 1 s: full weight, the clip at its end
    EXPECT_NEAR(free.LocalPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(held.LocalPosition().y, 1.0f, 1e-4f);
    // 136 frames in all make 2.125 s, past the end at 2 s.
    s.Frames(64 + 8);
    EXPECT_EQ(s.Director().State(), DirectorState::Stopped);
    EXPECT_NEAR(free.LocalPosition().y, 0.0f, 1e-5f) << "the clip's nodes go back when it is taken off";
    EXPECT_NEAR(held.LocalPosition().y, 0.5f, 1e-5f) << "the state machine has the arm again";
}

TEST(PlayableDirector, AudioClipsPlayForTheirSpan) {
    WriteTimeline("Sound", R"({"tracks": [{"type": "Audio", "target": "Speaker", "clips": [{"start": 0.5, "end": 0.75, "clip": "chime"}]}], "duration": 1})");
    Stage s(kScene);
    auto& speaker = s.Get<engine::AudioSource>("Speaker");
    s.Director().PlayTimeline("Sound");
    // 16 frames reach 0.25 s, halfway to the start of the clip.
    s.Frames(FramesFor(0.25));
    EXPECT_FALSE(speaker.IsPlaying());
    // One frame beyond the start at 0.5 s, which leaves the sound a frame to begin.
    s.Frames(FramesFor(0.25) + 1);
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_EQ(speaker.clip, "chime");
    // 49 frames make about 0.77 s. The clip ended at 0.75 s but the timeline lasts until 1 s, so
    // the silence is not due to the director stopping.
    s.Frames(FramesFor(0.25));
    EXPECT_FALSE(speaker.IsPlaying()) << "the clip's end stops the sound";
}

TEST(PlayableDirector, PlayingAgainFromItsOwnContentWaitsForTheEvaluationToFinish) {
    // The first timeline's end marker asks the same director to play the second one.
    WriteTimeline("First", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 1}]},
        {"type": "Transform", "target": "Box", "keys": [{"time": 0, "position": [7, 0, 0]}]},
        {"type": "Signal", "target": "Receiver", "markers": [{"time": 1, "signal": "Again"}]}]})");
    WriteTimeline("Second", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 0.5, "end": 1}]}]})");
    Stage s(kScene);
    s.Director().PlayTimeline("First");
    // Frame 64 reaches the marker at 1 s, whose event calls PlayTimeline while the director is
    // still evaluating "First". The new play has to wait for that evaluation, or its tracks would
    // be torn down while in use.
    s.Frames(64);
    engine::PlayableDirector& d = s.Director();
    ASSERT_NE(d.Asset(), nullptr);
    EXPECT_EQ(d.Asset()->Name(), "Second");
    EXPECT_EQ(d.State(), DirectorState::Playing);
    // Span was on during "First", and "Second" does not show it before 0.5 s.
    EXPECT_FALSE(s.Object("Span").ActiveSelf()) << "the second timeline's state at its start";
    // "First" held Box at x = 7, and its transform track reverts by default, so Box is back at the
    // scene's x = 0.
    EXPECT_NEAR(s.Object("Box").GetNode().Position().x, 0.0f, 1e-5f) << "the first one was torn down";
    // 40 frames take "Second" to about 0.6 s, inside its clip.
    s.Frames(40);
    EXPECT_TRUE(s.Object("Span").ActiveSelf());
}

TEST(PlayableDirector, PlaysInGameTime) {
    WriteTimeline("Long", R"({"tracks": [{"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 10}]}]})");
    Stage s(kScene);
    s.world.GetClock().SetTimeScale(0.5f);
    s.Director().PlayTimeline("Long");
    s.Frames(1); // the scale takes effect from the next frame
    s.Frames(64);
    // 65 frames at half speed, each moving the playhead by half a step: 0.5 s and half a step
    // more.
    EXPECT_NEAR(s.Director().Time(), 0.5 + 0.5 * kStep, 1e-6);
    s.world.GetClock().SetTimeScale(0.0f);
    // The time to compare with is read only after two frames, when the new scale is surely in
    // effect.
    s.Frames(2);
    const double frozen = s.Director().Time();
    s.Frames(20);
    EXPECT_DOUBLE_EQ(s.Director().Time(), frozen);
}

TEST(PlayableDirector, ATrackWhoseObjectIsMissingIsReportedAndTheRestPlays) {
    WriteTimeline("Gaps", R"({"tracks": [{"type": "Activation", "name": "Ghost", "target": "Nobody/Here", "clips": [{"start": 0, "end": 1}]},
        {"type": "Animation", "target": "Box", "clips": [{"start": 0, "end": 1, "clip": "Lift"}]},
        {"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 1}]}]})");
    Stage s(kScene);
    s.Director().PlayTimeline("Gaps");
    // The message gives the file, the track's index and its name; a track without a name is known
    // by its index alone.
    EXPECT_TRUE(Logged("timelines/Gaps.timeline.json: tracks[0] (\"Ghost\"): no object \"Nobody/Here\""));
    EXPECT_TRUE(Logged("timelines/Gaps.timeline.json: tracks[1]: \"Box\" has no Animator"));
    // The two bad tracks come first in the list, so this also shows that loading goes on past
    // them.
    EXPECT_TRUE(s.Object("Span").ActiveSelf());
    // "Gaps" is still playing at this point, so the stop has something to end.
    s.Director().PlayTimeline("NoSuchTimeline");
    EXPECT_TRUE(Logged("timelines/NoSuchTimeline.timeline.json"));
    EXPECT_EQ(s.Director().State(), DirectorState::Stopped) << "a missing timeline stops what played";
}

TEST(PlayableDirector, PlayingAllocatesNothingPerFrame) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
    WriteTimeline("Busy", R"({"tracks": [
        {"type": "Activation", "target": "Span", "clips": [{"start": 0, "end": 4}]},
        {"type": "Animation", "target": "Holder", "clips": [{"start": 0, "end": 4, "clip": "Lift", "easeIn": 2}]},
        {"type": "Transform", "target": "Box", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 4, "position": [4, 0, 0]}]},
        {"type": "Camera", "clips": [{"start": 0, "end": 4, "camera": "Shot"}]},
        {"type": "Signal", "target": "Receiver", "markers": [{"time": 3, "signal": "Ping"}]}]})");
    Stage s(kScene);
    s.Director().PlayTimeline("Busy");
    // A few frames first, so that memory taken once at the start of playing is not counted.
    s.Frames(8);
    testing_support::CountAllocations count;
    // Frames 9 to 68 cover about 0.14 s to 1.06 s. All clips are active and the animation is still
    // fading in, so blending is measured; the marker at 3 s is not reached.
    s.Frames(60);
    EXPECT_EQ(count.NewCount(), 0);
}
