/*
 * Plays a timeline by turning a playhead time into scene state, track by track. PlayNow binds the
 * asset's tracks to scene objects as TrackRuntime entries, EvaluateAt applies them for one time,
 * Advance moves the playhead and evaluates, and TearDown settles what the tracks changed and drops
 * the bindings. While an evaluation or teardown runs, m_Busy makes Play and Stop leave a request
 * in m_Pending, which RunPending carries out afterwards. That keeps m_Tracks from being rebuilt or
 * cleared while a loop is walking over it.
 */
#include "engine/timeline/PlayableDirector.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/timeline/SignalReceiver.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/vcam/VirtualCameraBase.h"
#include <algorithm>
#include <cmath>

namespace engine {

template <>
struct EnumNames<DirectorWrapMode> {
    // In the order of the enumerators: Hold is 0, Loop 1, None 2. A change to one list needs the
    // same change in the other.
    static constexpr std::array<std::string_view, 3> names{"Hold", "Loop", "None"};
};

namespace {
const char* TypeLabel(TimelineTrackType type) {
    switch (type) {
    case TimelineTrackType::Activation: return "activation";
    case TimelineTrackType::Animation: return "animation";
    case TimelineTrackType::Transform: return "transform";
    case TimelineTrackType::Camera: return "camera";
    case TimelineTrackType::Audio: return "audio";
    case TimelineTrackType::Signal: return "signal";
    }
    return "?";
}
} // namespace

PlayableDirector::PlayableDirector() = default;

PlayableDirector::~PlayableDirector() {
    if (m_System) m_System->Unregister(*this);
}

// The system this director is registered with comes first; the service lookup covers a play asked
// for while it is not registered.
TimelineSystem* PlayableDirector::FindSystem() const { return m_System ? m_System : GetWorld().Service<TimelineSystem>(); }

// ---------------------------------------------------------------- lifecycle

void PlayableDirector::Start() {
    if (playOnAwake && !timeline.empty()) Play();
}

void PlayableDirector::OnEnable() {
    if (TimelineSystem* system = GetWorld().Service<TimelineSystem>()) system->Register(*this);
}

void PlayableDirector::OnDisable() {
    // If the evaluation itself disables this object, Stop only queues the request, and the
    // teardown follows once the evaluation has ended.
    Stop();
    if (m_System) m_System->Unregister(*this);
}

void PlayableDirector::OnDestroy() {
    if (m_System) m_System->Unregister(*this);
}

// ---------------------------------------------------------------- control

const TimelineAsset* PlayableDirector::LoadNamed(std::string_view name) {
    TimelineSystem* system = FindSystem();
    if (!system) {
        Log::Error("PlayableDirector of \"" + GetGameObject().Path() + "\": no TimelineSystem in this world, so timeline \"" +
                       std::string(name) + "\" cannot play",
                   this);
        // Null reaches Play(asset), which takes it as a stop, so a failed lookup also ends the
        // timeline that was playing.
        return nullptr;
    }
    return system->Library().Timeline(name, this);
}

void PlayableDirector::Play() { Play(timeline.empty() ? nullptr : LoadNamed(timeline)); }

void PlayableDirector::PlayTimeline(std::string_view name) { Play(LoadNamed(name)); }

void PlayableDirector::Play(const TimelineAsset* asset) {
    // There is room for one request, and the last one wins: Play followed by Stop within one
    // evaluation ends stopped, Stop followed by Play ends playing.
    if (m_Busy) {
        m_Pending = Pending::Play;
        m_PendingAsset = asset;
        return;
    }
    PlayNow(asset);
}

void PlayableDirector::PlayNow(const TimelineAsset* asset) {
    // Comes before Bind, so that the positions and activity saved for the new timeline are those
    // left after the old one was reverted. It also comes before the checks below, so a null asset
    // or a disabled director still ends the old play.
    if (m_State != DirectorState::Stopped) TearDown();
    if (!asset) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("PlayableDirector of \"" + GetGameObject().Path() + "\" is not active and enabled: timeline \"" + asset->Name() +
                         "\" does not play",
                     this);
        return;
    }
    // Bind and ReportUnbound read m_Asset, so it has to be set first.
    m_Asset = asset;
    Bind();
    m_State = DirectorState::Playing;
    m_Time = std::max(0.0, static_cast<double>(initialTime));
    // Below any playhead, so a marker at 0 counts as not yet passed and fires in the first
    // evaluation.
    m_LastEvaluated = -1.0;
    m_TimeSet = false;
    // The first evaluation happens in the call, so the scene shows the start at once; markers before a later
    // initial time count as jumped over.
    EvaluateAt(m_Time, m_Time > 0.0);
    RunPending();
}

void PlayableDirector::Stop() {
    if (m_Busy) {
        m_Pending = Pending::Stop;
        return;
    }
    if (m_State == DirectorState::Stopped) return;
    TearDown();
    // Switching objects on or off in the teardown can run scene code that asks for a new Play;
    // that request has been waiting and is carried out here.
    RunPending();
}

void PlayableDirector::Pause() {
    if (m_State == DirectorState::Playing) m_State = DirectorState::Paused;
}

void PlayableDirector::Resume() {
    if (m_State == DirectorState::Paused) m_State = DirectorState::Playing;
}

void PlayableDirector::SetTime(double seconds) {
    // NaN and infinity become 0, and negative times are raised to 0. There is no upper limit here:
    // Evaluate and Advance deal with times past the end. Nothing is applied to the scene until one
    // of them runs.
    m_Time = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    m_TimeSet = true;
}

double PlayableDirector::Duration() const { return m_Asset ? m_Asset->Duration() : 0.0; }

void PlayableDirector::Evaluate() {
    // A stopped director has no bound tracks, so there is nothing to apply.
    if (m_State == DirectorState::Stopped || m_Busy) return;
    // The clamp affects only the time shown: with a duration of 10 and a playhead set to 12, the
    // state at 10 is applied and m_Time stays 12.
    EvaluateAt(std::min(m_Time, Duration()), m_TimeSet);
    m_TimeSet = false;
    RunPending();
}

void PlayableDirector::Advance(double deltaTime) {
    if (m_State != DirectorState::Playing || m_Busy || !m_Asset) return;
    const double duration = m_Asset->Duration();
    bool jumped = false;
    if (m_TimeSet) {
        // A set playhead is shown as it is before playing on from it.
        m_TimeSet = false;
        jumped = true;
    } else {
        m_Time += deltaTime;
    }
    // Strictly less, so a playhead exactly at the duration already takes one of the end branches.
    if (m_Time < duration) {
        EvaluateAt(m_Time, jumped);
    } else if (wrapMode == DirectorWrapMode::Loop && duration > 0.0) {
        // The end is evaluated before wrapping, so markers in the last stretch still fire. With a
        // duration of 10, a playhead of 9.9 and a step of 0.3, this evaluates 10, wraps 10.2 to
        // 0.2, then evaluates 0.2 with m_LastEvaluated at -1, which fires the markers from 0 to
        // 0.2.
        EvaluateAt(duration, jumped);
        m_Time = std::fmod(m_Time, duration);
        m_LastEvaluated = -1.0;
        // A reaction at the end may have paused the director or queued a Play or Stop; the new
        // pass is then not shown in this step.
        if (m_State == DirectorState::Playing && m_Pending == Pending::None) EvaluateAt(m_Time, false);
    } else {
        // Hold arrives here each frame, pushed past the end and clamped back. Markers at the end
        // do not fire again, because the time no longer exceeds m_LastEvaluated. A looping
        // timeline of zero length also ends up here, which avoids an fmod by zero.
        m_Time = duration;
        EvaluateAt(duration, jumped);
        // With a request pending, the teardown is left to RunPending.
        if (wrapMode == DirectorWrapMode::None && m_Pending == Pending::None && m_State != DirectorState::Stopped) {
            TearDown();
            // TearDown sets the playhead to 0; putting it back lets Time() report the end after a
            // finished play.
            m_Time = duration;
        }
    }
    RunPending();
}

void PlayableDirector::RunPending() {
    const Pending pending = m_Pending;
    // Cleared before acting, so that a request made during PlayNow or TearDown is not wiped out.
    m_Pending = Pending::None;
    if (pending == Pending::Play) PlayNow(m_PendingAsset);
    else if (pending == Pending::Stop && m_State != DirectorState::Stopped) {
        TearDown();
        // The teardown may have brought in another request, so look again.
        RunPending();
    }
}

// ---------------------------------------------------------------- binding

GameObject* PlayableDirector::FindTarget(const std::string& path) const {
    if (GameObject* own = GetGameObject().GetScene().Find(path)) return own;
    return GetWorld().Find(path);
}

void PlayableDirector::ReportUnbound(const TrackRuntime& rt, const std::string& what) const {
    const TimelineTrack& track = *rt.track;
    // The index comes from the entry's address, so rt must be an element of m_Tracks, not a copy.
    const size_t index = static_cast<size_t>(&rt - m_Tracks.data());
    Log::Error("timelines/" + m_Asset->Name() + ".timeline.json: tracks[" + std::to_string(index) + "]" +
                   (track.name.empty() ? "" : " (\"" + track.name + "\")") + ": " + what + "; the " + TypeLabel(track.type) +
                   " track is skipped",
               this);
}

void PlayableDirector::Bind() {
    m_Tracks.clear();
    // Sized once, so references to entries hold for the whole play and entry i belongs to track i.
    // The entries point into the asset's own tracks, so the asset must outlive the play.
    m_Tracks.resize(m_Asset->Tracks().size());
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        m_Tracks[i].track = &m_Asset->Tracks()[i];
        BindTrack(m_Tracks[i]);
    }
}

void PlayableDirector::BindTrack(TrackRuntime& rt) {
    const TimelineTrack& track = *rt.track;
    // A camera track has no single target, since each clip names its own camera. A missing camera
    // leaves only that shot empty, and the rest of the track still plays.
    if (track.type == TimelineTrackType::Camera) {
        rt.shots.resize(track.clips.size());
        for (size_t c = 0; c < track.clips.size(); ++c) {
            GameObject* object = FindTarget(track.clips[c].camera);
            VirtualCameraBase* camera = object ? object->GetComponent<VirtualCameraBase>() : nullptr;
            if (!camera) {
                ReportUnbound(rt, "clips[" + std::to_string(c) + "]: no virtual camera at \"" + track.clips[c].camera + "\"");
                continue;
            }
            rt.shots[c].camera.Reset(camera);
        }
        rt.bound = true;
        return;
    }
    GameObject* object = FindTarget(track.target);
    if (!object) {
        ReportUnbound(rt, "no object \"" + track.target + "\" in the loaded scenes");
        return;
    }
    rt.object.Reset(object);
    rt.initialActive = object->ActiveSelf();
    switch (track.type) {
    case TimelineTrackType::Activation: break;
    case TimelineTrackType::Animation: {
        Animator* animator = object->GetComponent<Animator>();
        // Returning before the end leaves rt.bound false, which makes EvaluateAt and TearDown pass
        // over the track.
        if (!animator) return ReportUnbound(rt, "\"" + track.target + "\" has no Animator");
        rt.animator.Reset(animator);
        // Two slots, so that two overlapping clips can blend; TearDown gives them back.
        rt.slots = {animator->AddOverlay(), animator->AddOverlay()};
        AnimationSystem* animation = GetWorld().Service<AnimationSystem>();
        // A clip that cannot be loaded stays null at its own index, so indexes keep matching
        // track.clips and the other clips still play.
        rt.clips.assign(track.clips.size(), nullptr);
        for (size_t c = 0; c < track.clips.size(); ++c) {
            std::string error;
            if (animation) rt.clips[c] = animation->Library().Clip(track.clips[c].clip, error);
            else error = "no AnimationSystem in this world";
            if (!rt.clips[c])
                Log::Error("timelines/" + m_Asset->Name() + ".timeline.json: animation clip \"" + track.clips[c].clip + "\": " + error, this);
        }
        break;
    }
    case TimelineTrackType::Transform: {
        Node& node = object->GetNode();
        // Saved in the same space the keys are written in, because TearDown restores it in that
        // space.
        rt.savedPosition = track.worldSpace ? node.Position() : node.LocalPosition();
        rt.savedRotation = track.worldSpace ? node.Rotation() : node.LocalRotation();
        break;
    }
    case TimelineTrackType::Audio: {
        AudioSource* audio = object->GetComponent<AudioSource>();
        if (!audio) return ReportUnbound(rt, "\"" + track.target + "\" has no AudioSource");
        rt.audio.Reset(audio);
        for (const TimelineClip& c : track.clips) audio->Preload(c.clip);
        break;
    }
    case TimelineTrackType::Signal: {
        SignalReceiver* receiver = object->GetComponent<SignalReceiver>();
        if (!receiver) return ReportUnbound(rt, "\"" + track.target + "\" has no SignalReceiver");
        rt.receiver.Reset(receiver);
        rt.reactions.resize(track.markers.size());
        for (size_t m = 0; m < track.markers.size(); ++m) {
            // Resolved once per play and kept as an index, so the receiver's list should keep its
            // order while the timeline plays. A missing signal stays -1, which Fire ignores.
            rt.reactions[m] = receiver->Find(track.markers[m].signal);
            if (rt.reactions[m] < 0)
                Log::Warning("timelines/" + m_Asset->Name() + ".timeline.json: signal \"" + track.markers[m].signal +
                                 "\" has no reaction on the SignalReceiver of \"" + track.target + "\"",
                             this);
        }
        break;
    }
    case TimelineTrackType::Camera: break;
    }
    rt.bound = true;
}

// ---------------------------------------------------------------- evaluation

void PlayableDirector::EvaluateAt(double t, bool jumped) {
    m_Busy = true;
    // Shots going off first, so a camera that one clip hands to the next stays queued.
    for (TrackRuntime& rt : m_Tracks) {
        if (!rt.bound || rt.track->type != TimelineTrackType::Camera) continue;
        for (size_t c = 0; c < rt.shots.size(); ++c) {
            ShotRuntime& shot = rt.shots[c];
            const TimelineClip& clip = rt.track->clips[c];
            VirtualCameraBase* camera = shot.camera.Get();
            // Say one shot covers 0 to 5 and another 5 to 8 on the same camera. At 5 this loop
            // restores the camera's own state, and the next loop saves that state before applying
            // the second shot. Were the second shot switched on first, it would save the first
            // shot's priority as the camera's own.
            if (!camera || !shot.on || (clip.start <= t && t < clip.end)) continue;
            shot.on = false;
            camera->Priority = shot.savedPriority;
            camera->GetGameObject().SetActive(shot.savedActive);
        }
    }
    // Tracks run in asset order, so where two of them write to the same object, the later one
    // decides.
    for (TrackRuntime& rt : m_Tracks)
        if (rt.bound) EvaluateTrack(rt, t, jumped);
    // Updated after all tracks, so that every signal track compares its markers with the same
    // previous playhead.
    m_LastEvaluated = t;
    m_Busy = false;
}

void PlayableDirector::EvaluateTrack(TrackRuntime& rt, double t, bool jumped) {
    const TimelineTrack& track = *rt.track;
    GameObject* object = rt.object.Get();
    switch (track.type) {
    case TimelineTrackType::Activation: {
        if (!object) return;
        bool covered = false;
        for (const TimelineClip& c : track.clips) covered = covered || (c.start <= t && t < c.end);
        // Called only on a change, but checked in each evaluation, so activity changed elsewhere
        // is put back to what the track says.
        if (object->ActiveSelf() != covered) object->SetActive(covered);
        return;
    }
    case TimelineTrackType::Animation: {
        Animator* animator = rt.animator.Get();
        if (!animator) return;
        int used = 0;
        // Slots go to the covering clips in list order, and a third overlapping clip is ignored.
        // When the first of two ends, the other moves from the second slot to the first.
        for (size_t i = 0; i < track.clips.size() && used < 2; ++i) {
            const TimelineClip& c = track.clips[i];
            if (!(c.start <= t && t < c.end)) continue;
            // The time inside the clip: with clipIn 0.5, speed 2 and start 3, a playhead of 4
            // gives 0.5 + 1 * 2 = 2.5 seconds.
            animator->SetOverlay(rt.slots[static_cast<size_t>(used)], rt.clips[i], static_cast<float>(c.clipIn + (t - c.start) * c.speed),
                                 c.WeightAt(t));
            ++used;
        }
        for (int s = used; s < 2; ++s) animator->SetOverlay(rt.slots[static_cast<size_t>(s)], nullptr, 0.0f, 0.0f);
        return;
    }
    case TimelineTrackType::Transform: {
        if (!object) return;
        glm::vec3 position;
        glm::quat rotation;
        bool hasPosition = false, hasRotation = false;
        // A false result leaves the object and rt.moved untouched. A true one is taken to mean
        // that a position or a rotation is present, which is why the last else below does not test
        // for it.
        if (!track.SampleTransform(t, position, hasPosition, rotation, hasRotation)) return;
        Node& node = object->GetNode();
        if (track.worldSpace) {
            if (hasPosition && hasRotation) node.SetPositionAndRotation(position, rotation);
            else if (hasPosition) node.SetPosition(position);
            else node.SetRotation(rotation);
        } else {
            if (hasPosition && hasRotation) node.SetLocalPositionAndRotation(position, rotation);
            else if (hasPosition) node.SetLocalPosition(position);
            else node.SetLocalRotation(rotation);
        }
        rt.moved = true;
        return;
    }
    case TimelineTrackType::Camera: {
        for (size_t c = 0; c < rt.shots.size(); ++c) {
            ShotRuntime& shot = rt.shots[c];
            const TimelineClip& clip = track.clips[c];
            VirtualCameraBase* camera = shot.camera.Get();
            // A shot already on is skipped; otherwise the clip's priority would be saved over the
            // camera's own.
            if (!camera || shot.on || !(clip.start <= t && t < clip.end)) continue;
            shot.on = true;
            shot.savedPriority = camera->Priority;
            shot.savedActive = camera->GetGameObject().ActiveSelf();
            camera->Priority = clip.priority;
            camera->GetGameObject().SetActive(true);
        }
        return;
    }
    case TimelineTrackType::Audio: {
        AudioSource* audio = rt.audio.Get();
        if (!audio) return;
        int covering = -1;
        for (size_t c = 0; c < track.clips.size() && covering < 0; ++c)
            if (track.clips[c].start <= t && t < track.clips[c].end) covering = static_cast<int>(c);
        // The same clip still covers the playhead, or still none does, so a running sound is not
        // restarted.
        if (covering == rt.playingClip) return;
        // Only a clip this track has entered leads to a stop, so before its first clip the track
        // leaves the source alone.
        if (rt.playingClip >= 0) audio->Stop();
        rt.playingClip = covering;
        if (covering >= 0) {
            const TimelineClip& c = track.clips[static_cast<size_t>(covering)];
            audio->clip = c.clip;
            audio->volume = c.volume;
            if (audio->IsActiveAndEnabled()) audio->Play();
        }
        return;
    }
    case TimelineTrackType::Signal: {
        SignalReceiver* receiver = rt.receiver.Get();
        // A move backwards fires nothing but lowers m_LastEvaluated, so the markers behind it fire
        // again when playing crosses them once more.
        if (!receiver || !(t > m_LastEvaluated)) return;
        for (size_t m = 0; m < track.markers.size(); ++m) {
            const TimelineMarker& marker = track.markers[m];
            // The span excludes its start and includes its end: going from 1.0 to 1.5 fires a
            // marker at 1.5 but not one at 1.0, which the previous evaluation already handled.
            if (marker.time <= m_LastEvaluated || marker.time > t) continue;
            if (jumped && !marker.retroactive) continue;
            receiver->Fire(rt.reactions[m]);
            if (!rt.receiver) return; // the reaction destroyed it
        }
        return;
    }
    }
}

void PlayableDirector::TearDown() {
    if (m_State == DirectorState::Stopped) return;
    m_Busy = true;
    // Set before the tracks are settled, so scene code run by SetActive sees a stopped director,
    // and a nested TearDown returns at once.
    m_State = DirectorState::Stopped;
    for (TrackRuntime& rt : m_Tracks) {
        if (!rt.bound) continue;
        const TimelineTrack& track = *rt.track;
        GameObject* object = rt.object.Get();
        switch (track.type) {
        case TimelineTrackType::Activation:
            if (!object) break;
            switch (track.postPlayback) {
            case PostPlayback::LeaveAsIs: break;
            case PostPlayback::Active: object->SetActive(true); break;
            case PostPlayback::Inactive: object->SetActive(false); break;
            case PostPlayback::Revert: object->SetActive(rt.initialActive); break;
            }
            break;
        case TimelineTrackType::Animation:
            if (Animator* animator = rt.animator.Get())
                for (int slot : rt.slots) animator->RemoveOverlay(slot);
            break;
        case TimelineTrackType::Transform:
            // An object the track never moved stays where it is, even if something else has moved
            // it since the play began.
            if (object && rt.moved && track.revert) {
                Node& node = object->GetNode();
                if (track.worldSpace) node.SetPositionAndRotation(rt.savedPosition, rt.savedRotation);
                else node.SetLocalPositionAndRotation(rt.savedPosition, rt.savedRotation);
            }
            break;
        case TimelineTrackType::Camera:
            for (ShotRuntime& shot : rt.shots) {
                VirtualCameraBase* camera = shot.camera.Get();
                // Shots that are off were restored by EvaluateAt when their clip ended; restoring
                // them again could overwrite later changes to the camera.
                if (!camera || !shot.on) continue;
                shot.on = false;
                camera->Priority = shot.savedPriority;
                camera->GetGameObject().SetActive(shot.savedActive);
            }
            break;
        case TimelineTrackType::Audio:
            if (AudioSource* audio = rt.audio.Get(); audio && rt.playingClip >= 0) audio->Stop();
            rt.playingClip = -1;
            break;
        case TimelineTrackType::Signal: break;
        }
    }
    // Last, since the loop above needs the entries and the asset's tracks they point to.
    m_Tracks.clear();
    m_Asset = nullptr;
    m_Time = 0.0;
    m_TimeSet = false;
    m_Busy = false;
}

// ---------------------------------------------------------------- registration

void PlayableDirector::Describe(TypeBuilder<PlayableDirector>& type) {
    type.Field("timeline", &PlayableDirector::timeline);
    type.Field("playOnAwake", &PlayableDirector::playOnAwake);
    type.Field("wrapMode", &PlayableDirector::wrapMode);
    type.Field("initialTime", &PlayableDirector::initialTime);
    // Play is overloaded, so the cast is needed to pick the version without arguments.
    type.Operation("Play", static_cast<void (PlayableDirector::*)()>(&PlayableDirector::Play));
    type.Operation("PlayTimeline", &PlayableDirector::PlayTimeline);
    type.Operation("Stop", &PlayableDirector::Stop);
    type.Operation("Pause", &PlayableDirector::Pause);
    type.Operation("Resume", &PlayableDirector::Resume);
    type.Operation("Evaluate", &PlayableDirector::Evaluate);
}

PURRVALE_REGISTER(PlayableDirector) { PlayableDirector::Describe(type); }

} // namespace engine
