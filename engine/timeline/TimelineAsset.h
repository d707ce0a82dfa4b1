// A cut-scene as data: tracks of activation spans, animation clips, transform keys, camera shots, sounds and signals over time.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TimelineTrackType : uint8_t { Activation, Animation, Transform, Camera, Audio, Signal };

/// What an activation track leaves its object as when the player stops (or runs out in the None wrap).
enum class PostPlayback : uint8_t { LeaveAsIs, Active, Inactive, Revert };

/// A span of a track: the object is active, the clip plays, the shot or the sound is on, for
/// start <= t < end.
struct TimelineClip {
    double start = 0.0;
    double end = 0.0;
    // Animation: clip name, seconds into the clip at `start`, playback speed, fade in and out.
    std::string clip;
    double clipIn = 0.0;
    double speed = 1.0;
    double easeIn = 0.0;
    double easeOut = 0.0;
    // Camera: the shot's virtual camera (a scene path) and the priority it has while on.
    std::string camera;
    int priority = 100;
    // Audio: the sound's volume.
    float volume = 1.0f;

    /// Weight of an animation clip at time t: 0 outside the span, ramping linearly over easeIn and easeOut.
    float WeightAt(double t) const;
};

struct TimelineKey {
    double time = 0.0;
    bool hasPosition = false, hasRotation = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct TimelineMarker {
    double time = 0.0;
    std::string signal;
    /// Also fires when the playhead is set past it (a skip), not only when playing over it.
    bool retroactive = false;
};

struct TimelineTrack {
    TimelineTrackType type = TimelineTrackType::Activation;
    std::string name;
    /// Scene path of the bound object ("House/Kitchen/Fish"); camera tracks name theirs per clip.
    std::string target;
    std::vector<TimelineClip> clips;    // sorted by start
    std::vector<TimelineKey> keys;      // transform tracks, sorted by time
    std::vector<TimelineMarker> markers;  // signal tracks, sorted by time
    PostPlayback postPlayback = PostPlayback::LeaveAsIs;
    /// Transform tracks: keys are world placements instead of local ones.
    bool worldSpace = false;
    /// Transform tracks: eased between keys instead of straight.
    bool smooth = true;
    /// Transform tracks: the object goes back to its placement from before playing when the player stops.
    bool revert = true;

    /// Transform tracks: the placement at time t (ends held); false when the track has no key of that kind.
    bool SampleTransform(double t, glm::vec3& position, bool& hasPosition, glm::quat& rotation, bool& hasRotation) const;
};

/// File format: content/README.md (timelines). Duration: "duration" when given, else the end of the last
/// clip, key or marker.
class TimelineAsset {
public:
    /// Builds a timeline from its file's document; on bad data null, with `error` = "LABEL: PLACE: what is wrong".
    static std::unique_ptr<TimelineAsset> Parse(const nlohmann::json& document, std::string name, std::string_view label,
                                                std::string& error);

    const std::string& Name() const { return m_Name; }
    /// Seconds.
    double Duration() const { return m_Duration; }
    const std::vector<TimelineTrack>& Tracks() const { return m_Tracks; }

private:
    std::string m_Name;
    double m_Duration = 0.0;
    std::vector<TimelineTrack> m_Tracks;
};

} // namespace engine
