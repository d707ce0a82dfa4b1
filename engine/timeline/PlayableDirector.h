// The cut-scene player on a scene object: plays a timeline in game time and applies every track's state at the playhead.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;
class Animator;
class AudioSource;
class GameObject;
class Node;
class SignalReceiver;
class TimelineAsset;
class TimelineSystem;
class VirtualCameraBase;
struct TimelineTrack;
template <class T>
class TypeBuilder;

/// What happens when the playhead reaches the end: stop there (None), keep showing the last moment (Hold),
/// or start again (Loop).
enum class DirectorWrapMode : uint8_t { Hold, Loop, None };
enum class DirectorState : uint8_t { Stopped, Playing, Paused };

/// Designer fields: "timeline" (name of content/timelines/NAME.timeline.json that Play starts; may be empty),
/// "playOnAwake" (bool, true: plays "timeline" when the component starts), "wrapMode" ("None", default,
/// "Hold" or "Loop"), "initialTime" (seconds where a play starts, 0).
///
/// Tracks are bound when a play starts: each names a scene path, looked up in this object's scene first and
/// then in every loaded scene; an unbound track is reported and skipped. The state at the playhead t is:
///   activation  the object is active exactly while a clip covers t (start <= t < end), inactive otherwise;
///   animation   the clips covering t play on the object's Animator over its state machines (two at most,
///               blended by their fades), whether a controller is bound or not;
///   transform   the object stands where the keys put it at t (the first and last keys hold outside them);
///   camera      each clip's virtual camera is active with the clip's priority while the clip covers t, and
///               back to its own activity and priority outside it, so the camera brain blends to the shot and back;
///   audio       the clip covering t plays on the object's AudioSource (one entered by a jump starts from its
///               beginning);
///   signal      a marker fires its signal on the object's SignalReceiver when playing carries the playhead
///               over it (markers at the start fire at the first evaluation, markers at the end at the last);
///               a jump of the playhead fires only markers marked retroactive.
///
/// Each frame (the animation phase, before animators evaluate) a playing director advances by the frame's game
/// time and evaluates. Play evaluates at once, in the call. SetTime moves the playhead; a playing director
/// applies the state at exactly that time in its next evaluation and plays on from there, so skipping to near
/// the end lets the last moments play as they would have. At the end: None evaluates the very end, then
/// stops; Hold stays at the end; Loop goes on from the start. Stopping (also by disabling) takes the
/// animation clips off, puts transform-keyed objects back (tracks with "revert"), switches shots off,
/// stops sounds and applies each activation track's post-playback state.
///
/// A Play or Stop asked for by the scene while the director evaluates (an event list fired by a track) is
/// carried out once the evaluation has finished.
class PlayableDirector : public Component {
public:
    std::string timeline;
    bool playOnAwake = true;
    DirectorWrapMode wrapMode = DirectorWrapMode::None;
    float initialTime = 0.0f;

    PlayableDirector();
    ~PlayableDirector() override;

    /// Plays "timeline" from initialTime, replacing whatever plays.
    void Play();
    /// Plays `asset` from initialTime, replacing whatever plays; null stops.
    void Play(const TimelineAsset* asset);
    /// Plays the named timeline (loaded through the world's TimelineSystem).
    void PlayTimeline(std::string_view name);
    void Stop();
    void Pause();
    void Resume();
    /// Applies the state at the playhead now (for a paused or stopped director after SetTime).
    void Evaluate();

    /// The playhead, seconds.
    double Time() const { return m_Time; }
    void SetTime(double seconds);
    /// Length of the timeline being played (or bound), seconds; 0 without one.
    double Duration() const;
    DirectorState State() const { return m_State; }
    /// The timeline being played or paused, or null.
    const TimelineAsset* Asset() const { return m_Asset; }

    /// The system's step: advances a playing director by `deltaTime` seconds of game time and evaluates.
    void Advance(double deltaTime);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<PlayableDirector>& type);

private:
    friend class TimelineSystem;

    struct ShotRuntime {
        Ref<VirtualCameraBase> camera;
        int savedPriority = 0;
        bool savedActive = false;
        bool on = false;
    };
    struct TrackRuntime {
        const TimelineTrack* track = nullptr;
        bool bound = false;
        Ref<GameObject> object;
        bool initialActive = false;
        Ref<Animator> animator;
        std::array<int, 2> slots{-1, -1};
        std::vector<const AnimationClip*> clips;  // per clip of an animation track, null when unusable
        glm::vec3 savedPosition{0.0f};
        glm::quat savedRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool moved = false;
        Ref<AudioSource> audio;
        int playingClip = -1;
        Ref<SignalReceiver> receiver;
        std::vector<int> reactions;   // per marker: index of the receiver's reaction, or -1
        std::vector<ShotRuntime> shots;  // per clip of a camera track
    };

    TimelineSystem* FindSystem() const;
    const TimelineAsset* LoadNamed(std::string_view name);
    void PlayNow(const TimelineAsset* asset);
    void Bind();
    void BindTrack(TrackRuntime& rt);
    void TearDown();
    void EvaluateAt(double t, bool jumped);
    void EvaluateTrack(TrackRuntime& rt, double t, bool jumped);
    void RunPending();
    GameObject* FindTarget(const std::string& path) const;
    void ReportUnbound(const TrackRuntime& rt, const std::string& what) const;

    TimelineSystem* m_System = nullptr;
    int m_SystemSlot = -1;
    const TimelineAsset* m_Asset = nullptr;
    std::vector<TrackRuntime> m_Tracks;
    DirectorState m_State = DirectorState::Stopped;
    double m_Time = 0.0;
    double m_LastEvaluated = -1.0;  // the playhead of the last evaluation; markers after it fire next
    bool m_TimeSet = false;         // the playhead was set since the last evaluation
    bool m_Busy = false;            // evaluating or tearing down: Play and Stop wait
    enum class Pending : uint8_t { None, Play, Stop } m_Pending = Pending::None;
    const TimelineAsset* m_PendingAsset = nullptr;
};

} // namespace engine
