/*
 * Turns a parsed timeline document into a checked TimelineAsset, and samples clip weights and
 * transform keys at a given time. Parse hands each track to ReadTrack, which hands its clips to
 * ReadClip; the tracks, clips, keys and markers get their own Reader with a longer place text. The
 * readers share the caller's one error string, and a failure makes each level return at once, so
 * the caller gets either a whole asset or null and one message. Order is settled while reading, by
 * sorting or by refusing, so sampling can rely on it.
 */
#include "engine/timeline/TimelineAsset.h"
#include "engine/core/Mathf.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using json = nlohmann::json;

// Reads the keys of one JSON object, each known key once; the first problem wins and names its place.
class Reader {
public:
    // Keeps a reference to the caller's string, so that string must outlive the reader.
    Reader(std::string& error, std::string place) : m_Error(error), m_Place(std::move(place)) {}

    // Returns false in every case, so a check can report and leave in one statement. A text
    // already set is kept, so an outer level cannot replace the more exact message of an inner
    // one.
    bool Fail(const std::string& message) {
        if (m_Error.empty()) m_Error = m_Place + ": " + message;
        return false;
    }
    // Refuses keys outside `known`, so a misspelt optional key such as "easein" is an error
    // instead of silently leaving the default. Missing keys are not noticed here; the reads with
    // `required` set do that.
    bool Object(const json& j, std::initializer_list<const char*> known) {
        if (!j.is_object()) return Fail("expected an object {...}");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) {
                std::string all;
                for (const char* k : known) all += (all.empty() ? "" : ", ") + std::string(k);
                return Fail("unknown key \"" + it.key() + "\" (known: " + all + ")");
            }
        }
        return true;
    }
    // A missing optional key succeeds and leaves `out` alone, so whatever the caller put there is
    // the default. `!required || Fail(...)` is true without running Fail for an optional key, and
    // false after reporting for a required one.
    bool Number(const json& j, const char* key, double& out, bool required = false) {
        if (!j.contains(key)) return !required || Fail("\"" + std::string(key) + "\" is missing");
        // The contains test has to come first: operator[] on a const json object must not be used
        // with a key that is absent.
        if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) return Fail(std::string(key) + ": expected a number");
        out = j[key].get<double>();
        return true;
    }
    // Works like Number, but an empty text is an error even for an optional key, so a key that was
    // given never yields an empty string.
    bool Text(const json& j, const char* key, std::string& out, bool required = false) {
        if (!j.contains(key)) return !required || Fail("\"" + std::string(key) + "\" is missing");
        if (!j[key].is_string() || j[key].get<std::string>().empty()) return Fail(std::string(key) + ": expected a non-empty text");
        out = j[key].get<std::string>();
        return true;
    }
    bool Bool(const json& j, const char* key, bool& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_boolean()) return Fail(std::string(key) + ": expected true or false");
        out = j[key].get<bool>();
        return true;
    }
    // `present` tells a missing key from a given [0, 0, 0]; a missing one is no error. After a
    // failure `out` may hold the components read so far.
    bool Vector(const json& j, const char* key, glm::vec3& out, bool& present) {
        present = j.contains(key);
        if (!present) return true;
        const json& v = j[key];
        if (!v.is_array() || v.size() != 3) return Fail(std::string(key) + ": expected [x, y, z]");
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number()) return Fail(std::string(key) + ": expected [x, y, z]");
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        return true;
    }
    const std::string& Place() const { return m_Place; }

private:
    // One string for all readers of a Parse call; empty means no problem so far.
    std::string& m_Error;
    std::string m_Place;
};

// Takes the position of the matching name as the enumerator, so `names` must follow the enum's
// declaration order: "Inactive" is index 2 in kPostPlayback and becomes PostPlayback::Inactive. A
// missing key keeps `out`; a value that is no text or no known name falls through to the error
// listing the choices.
template <class E, size_t N>
bool ReadEnum(Reader& r, const json& j, const char* key, const std::array<const char*, N>& names, E& out) {
    if (!j.contains(key)) return true;
    if (j[key].is_string())
        for (size_t i = 0; i < N; ++i)
            if (j[key].get<std::string>() == names[i]) {
                out = static_cast<E>(i);
                return true;
            }
    std::string all;
    for (const char* n : names) all += (all.empty() ? "" : ", ") + std::string(n);
    return r.Fail(std::string(key) + ": expected one of " + all);
}

// Same order as TimelineTrackType, since ReadEnum casts the index; a new type goes in at the same
// position in both.
constexpr std::array<const char*, 6> kTrackTypes{"Activation", "Animation", "Transform", "Camera", "Audio", "Signal"};
constexpr std::array<const char*, 4> kPostPlayback{"LeaveAsIs", "Active", "Inactive", "Revert"};

// The track's type, already known, decides which keys are allowed and which are read after the
// shared start and end.
bool ReadClip(Reader& r, const json& j, TimelineTrackType type, TimelineClip& clip) {
    // Each list is read where it is written: a list assigned to a variable would end with its statement.
    bool known = false;
    switch (type) {
    case TimelineTrackType::Animation: known = r.Object(j, {"start", "end", "clip", "clipIn", "speed", "easeIn", "easeOut"}); break;
    case TimelineTrackType::Camera: known = r.Object(j, {"start", "end", "camera", "priority"}); break;
    case TimelineTrackType::Audio: known = r.Object(j, {"start", "end", "clip", "volume"}); break;
    // Activation clips land here; ReadTrack returns before its clip loop for transform and signal
    // tracks.
    default: known = r.Object(j, {"start", "end"}); break;
    }
    if (!known || !r.Number(j, "start", clip.start, true) || !r.Number(j, "end", clip.end, true)) return false;
    if (clip.start < 0.0) return r.Fail("start: must not be negative");
    // Equal times are refused too: a clip from 2 to 2 would cover no moment under start <= t <
    // end.
    if (!(clip.end > clip.start)) return r.Fail("end: must be after start");
    if (type == TimelineTrackType::Animation) {
        if (!r.Text(j, "clip", clip.clip, true) || !r.Number(j, "clipIn", clip.clipIn) || !r.Number(j, "speed", clip.speed) ||
            !r.Number(j, "easeIn", clip.easeIn) || !r.Number(j, "easeOut", clip.easeOut))
            return false;
        if (clip.easeIn < 0.0 || clip.easeOut < 0.0) return r.Fail("easeIn, easeOut: must not be negative");
        // The fades may meet but not cross. The 1e-9 forgives rounding: fades of 0.1 and 0.2 add
        // up to slightly more than 0.3 in doubles, yet must fit a clip from 0 to 0.3.
        if (clip.easeIn + clip.easeOut > clip.end - clip.start + 1e-9) return r.Fail("easeIn + easeOut: longer than the clip");
    } else if (type == TimelineTrackType::Camera) {
        if (!r.Text(j, "camera", clip.camera, true)) return false;
        // Read as a double so a fraction can be noticed: 100.0 passes, 100.5 fails. The 1e9 limit
        // keeps the cast within a 32-bit int. Starting from clip.priority keeps the default when
        // the key is absent.
        double priority = clip.priority;
        if (!r.Number(j, "priority", priority)) return false;
        if (priority != std::floor(priority) || std::abs(priority) > 1e9) return r.Fail("priority: expected an integer");
        clip.priority = static_cast<int>(priority);
    } else if (type == TimelineTrackType::Audio) {
        double volume = clip.volume;
        if (!r.Text(j, "clip", clip.clip, true) || !r.Number(j, "volume", volume)) return false;
        if (volume < 0.0 || volume > 1.0) return r.Fail("volume: expected 0 to 1");
        clip.volume = static_cast<float>(volume);
    }
    return true;
}

// Reads the type first because it picks the allowed keys, then the shared fields, then the keys,
// markers or clips. On failure `track` may be half filled, and Parse drops it.
bool ReadTrack(const json& j, size_t index, std::string_view label, TimelineTrack& track, std::string& error) {
    std::string place = std::string(label) + ": tracks[" + std::to_string(index) + "]";
    // Runs before the object check below so that even early messages carry the track's name; hence
    // its own type tests.
    if (j.is_object() && j.contains("name") && j["name"].is_string()) place += " (\"" + j["name"].get<std::string>() + "\")";
    Reader r(error, place);
    if (!j.is_object()) return r.Fail("expected an object {\"type\", ...}");
    if (!j.contains("type")) return r.Fail("\"type\" is missing (one of Activation, Animation, Transform, Camera, Audio, Signal)");
    if (!ReadEnum(r, j, "type", kTrackTypes, track.type)) return false;

    switch (track.type) {
    case TimelineTrackType::Activation:
        if (!r.Object(j, {"type", "name", "target", "clips", "postPlayback"})) return false;
        break;
    case TimelineTrackType::Transform:
        if (!r.Object(j, {"type", "name", "target", "keys", "space", "smooth", "revert"})) return false;
        break;
    case TimelineTrackType::Camera:
        if (!r.Object(j, {"type", "name", "clips"})) return false;
        break;
    case TimelineTrackType::Signal:
        if (!r.Object(j, {"type", "name", "target", "markers"})) return false;
        break;
    default:
        if (!r.Object(j, {"type", "name", "target", "clips"})) return false;
        break;
    }
    if (j.contains("name") && !r.Text(j, "name", track.name)) return false;
    // Camera tracks do not have "target" among their allowed keys, so requiring it would make each
    // of them fail.
    if (track.type != TimelineTrackType::Camera && !r.Text(j, "target", track.target, true)) return false;
    // These optional reads run for all track types, but the key check above has already refused
    // them on types that do not list them, so those tracks keep the defaults.
    if (!ReadEnum(r, j, "postPlayback", kPostPlayback, track.postPlayback)) return false;
    if (!r.Bool(j, "smooth", track.smooth) || !r.Bool(j, "revert", track.revert)) return false;
    if (j.contains("space")) {
        if (j["space"] == "World") track.worldSpace = true;
        else if (j["space"] != "Local") return r.Fail("space: expected \"Local\" or \"World\"");
    }

    if (track.type == TimelineTrackType::Transform) {
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) return r.Fail("keys: expected an array of at least one key");
        for (size_t k = 0; k < j["keys"].size(); ++k) {
            Reader kr(error, place + ": keys[" + std::to_string(k) + "]");
            const json& key = j["keys"][k];
            TimelineKey out;
            glm::vec3 euler(0.0f);
            if (!kr.Object(key, {"time", "position", "rotation"}) || !kr.Number(key, "time", out.time, true) ||
                !kr.Vector(key, "position", out.position, out.hasPosition) || !kr.Vector(key, "rotation", euler, out.hasRotation))
                return false;
            if (out.time < 0.0) return kr.Fail("time: must not be negative");
            if (!out.hasPosition && !out.hasRotation) return kr.Fail("a key needs a position, a rotation or both");
            // Keys are refused when out of order, not sorted. Equal times fail as well, so
            // SampleTransform never divides by a zero gap between two keys.
            if (!track.keys.empty() && out.time <= track.keys.back().time) return kr.Fail("time: keys must come in increasing time");
            if (out.hasRotation) out.rotation = Mathf::Euler(euler);
            track.keys.push_back(out);
        }
        return true;
    }
    if (track.type == TimelineTrackType::Signal) {
        if (!j.contains("markers") || !j["markers"].is_array()) return r.Fail("markers: expected an array");
        for (size_t m = 0; m < j["markers"].size(); ++m) {
            Reader mr(error, place + ": markers[" + std::to_string(m) + "]");
            const json& marker = j["markers"][m];
            TimelineMarker out;
            if (!mr.Object(marker, {"time", "signal", "retroactive"}) || !mr.Number(marker, "time", out.time, true) ||
                !mr.Text(marker, "signal", out.signal, true) || !mr.Bool(marker, "retroactive", out.retroactive))
                return false;
            if (out.time < 0.0) return mr.Fail("time: must not be negative");
            track.markers.push_back(std::move(out));
        }
        // Stable, so markers at the same time keep their order from the file.
        std::stable_sort(track.markers.begin(), track.markers.end(),
                         [](const TimelineMarker& a, const TimelineMarker& b) { return a.time < b.time; });
        return true;
    }
    if (!j.contains("clips") || !j["clips"].is_array()) return r.Fail("clips: expected an array");
    for (size_t c = 0; c < j["clips"].size(); ++c) {
        Reader cr(error, place + ": clips[" + std::to_string(c) + "]");
        TimelineClip clip;
        if (!ReadClip(cr, j["clips"][c], track.type, clip)) return false;
        track.clips.push_back(std::move(clip));
    }
    // Must come before the overlap test below, which compares clips by their place in start order.
    std::stable_sort(track.clips.begin(), track.clips.end(), [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
    if (track.type == TimelineTrackType::Animation) {
        // Two clips may overlap (a cross-fade), three may not: the track has two slots on its animator.
        for (size_t c = 2; c < track.clips.size(); ++c)
            if (track.clips[c].start < track.clips[c - 2].end)
                return r.Fail("clips[" + std::to_string(c) + "]: more than two clips overlap at " + std::to_string(track.clips[c].start) + " s");
    }
    return true;
}

} // namespace

// Takes the lower of the two ramps. With start 0, end 4, easeIn 1 and easeOut 2, t = 0.5 gives
// 0.5, t = 2 gives 1 and t = 3 gives (4 - 3) / 2 = 0.5. An ease of 0 is skipped, which avoids
// dividing by zero and gives full weight right up to that edge.
float TimelineClip::WeightAt(double t) const {
    if (t < start || t >= end) return 0.0f;
    double w = 1.0;
    if (easeIn > 0.0) w = std::min(w, (t - start) / easeIn);
    if (easeOut > 0.0) w = std::min(w, (end - t) / easeOut);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

// Blends, for each channel, between the last key at or before t and the first one after it. A
// channel without keys leaves its output untouched, so callers must look at the flags before using
// the values.
bool TimelineTrack::SampleTransform(double t, glm::vec3& position, bool& hasPosition, glm::quat& rotation, bool& hasRotation) const {
    // Position and rotation are sampled apart: a key may give one without the other.
    const auto sample = [&](bool wantPosition) {
        const TimelineKey* before = nullptr;
        const TimelineKey* after = nullptr;
        for (const TimelineKey& k : keys) {
            // Keys lacking the wanted channel are passed over: with positions at 0 and 4 and only
            // a rotation at 2, the position blends directly from 0 to 4.
            if (!(wantPosition ? k.hasPosition : k.hasRotation)) continue;
            // Relies on increasing times: `before` is replaced until t is passed, while `after`
            // keeps its first hit.
            if (k.time <= t) before = &k;
            else if (!after) after = &k;
        }
        if (!before && !after) return false;
        // Outside the keys one side is missing and the other stands in for it, which holds the end
        // value; f then stays 0 and no division takes place.
        if (!before) before = after;
        if (!after) after = before;
        float f = 0.0f;
        if (after != before) {
            f = static_cast<float>((t - before->time) / (after->time - before->time));
            // Smoothstep: 0.25 becomes 0.15625 and 0.5 stays 0.5, so the motion slows to a stop at
            // each key.
            if (smooth) f = f * f * (3.0f - 2.0f * f);
        }
        if (wantPosition) position = before->position + (after->position - before->position) * f;
        else rotation = Mathf::Slerp(before->rotation, after->rotation, f);
        return true;
    };
    hasPosition = sample(true);
    hasRotation = sample(false);
    return hasPosition || hasRotation;
}

std::unique_ptr<TimelineAsset> TimelineAsset::Parse(const json& document, std::string name, std::string_view label, std::string& error) {
    // Fail keeps an existing text, so a leftover from an earlier call would hide the new problem.
    error.clear();
    Reader r(error, std::string(label));
    // "comment" is accepted but neither checked nor stored.
    if (!r.Object(document, {"duration", "tracks", "comment"})) return nullptr;
    auto asset = std::make_unique<TimelineAsset>();
    asset->m_Name = std::move(name);
    if (!document.contains("tracks") || !document["tracks"].is_array()) {
        r.Fail("tracks: expected an array");
        return nullptr;
    }
    // Latest moment used by any track. Each clip is looked at because the last to start need not
    // be the last to end: clips 0 to 10 and 2 to 3 give 10.
    double end = 0.0;
    for (size_t i = 0; i < document["tracks"].size(); ++i) {
        TimelineTrack track;
        if (!ReadTrack(document["tracks"][i], i, label, track, error)) return nullptr;
        for (const TimelineClip& c : track.clips) end = std::max(end, c.end);
        for (const TimelineKey& k : track.keys) end = std::max(end, k.time);
        for (const TimelineMarker& m : track.markers) end = std::max(end, m.time);
        asset->m_Tracks.push_back(std::move(track));
    }
    asset->m_Duration = end;
    if (document.contains("duration")) {
        double duration = 0.0;
        if (!r.Number(document, "duration", duration)) return nullptr;
        if (!(duration > 0.0)) {
            r.Fail("duration: must be more than 0");
            return nullptr;
        }
        // A given duration replaces the computed one whether longer or shorter; tracks reaching
        // past it are kept as they are.
        asset->m_Duration = duration;
    }
    return asset;
}

} // namespace engine
