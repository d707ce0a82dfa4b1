/*
 * Turns a JSON document into a checked clip, then answers what its keys give at a time and how its
 * root moves between two times. Parse returns either a whole clip or null with the reader's first
 * message, so sampling can count on ordered keys and a positive, finite length. Node rotations
 * become quaternions while loading, but root rotation stays as Euler angles. RootDelta sorts out
 * direction and loops and builds its result from RootSegment calls, which use the constant rates
 * or sample the root keys at both ends.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimDocumentReader.h"
#include "engine/core/Mathf.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using R = AnimDocumentReader;

// An absent key leaves `out` as it was, which is how a track inherits the clip's default: Parse
// puts that default in before calling. On false the reader already holds the error.
bool ReadInterpolation(R& reader, const nlohmann::json& object, std::string_view place, KeyInterpolation& out) {
    std::string text;
    if (!reader.Text(object, "interpolation", place, text)) return false;
    if (text.empty()) return true;
    if (text == "linear") out = KeyInterpolation::Linear;
    else if (text == "hermite") out = KeyInterpolation::Hermite;
    else return reader.Fail(R::At(place, "interpolation"), "unknown value \"" + text + "\" (one of: linear, hermite)");
    return true;
}

// Equal times pass, so two keys at one time make a step. The tolerance lets a last key through
// whose time rounds to just above the length.
bool CheckTime(R& reader, std::string_view place, float time, float previous, size_t index, float length) {
    if (time < 0.0f || time > length + 1e-4f)
        return reader.Fail(place, "key time " + std::to_string(time) + " lies outside the clip (0 to " +
                                      std::to_string(length) + ")");
    if (index > 0 && time < previous) return reader.Fail(place, "keys must be in time order");
    return true;
}

/// [[time, [x, y, z]], ...] or [{"time", "value", "in", "out"}, ...]; keys without tangents get the slope
/// between their neighbours, as designer curves do.
bool ReadVec3Keys(R& reader, const nlohmann::json& list, std::string_view place, float length, bool allowTangents,
                  std::vector<Vec3Key>& out) {
    if (!reader.Array(list, place)) return false;
    if (list.empty()) return reader.Fail(place, "needs at least one key");
    // Runs parallel to `out`. Slopes need the following key, so a second pass fills them in and
    // must skip the keys that brought their own tangents.
    std::vector<bool> explicitTangents;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& k = list[i];
        const std::string at = R::At(place, i);
        Vec3Key key;
        bool tangents = false;
        if (k.is_array() && k.size() == 2 && k[0].is_number()) {
            key.time = k[0].get<float>();
            if (!reader.Vec3(k[1], at, key.value)) return false;
        } else if (k.is_object()) {
            if (!reader.Object(k, at, {"time", "value", "in", "out"})) return false;
            if (!reader.Number(k, "time", at, key.time, true)) return false;
            if (!k.contains("value")) return reader.Fail(R::At(at, "value"), "missing");
            if (!reader.Vec3(k["value"], R::At(at, "value"), key.value)) return false;
            // Either one makes the key explicit; a tangent not given then stays zero instead of
            // taking the neighbour slope.
            if (k.contains("in") || k.contains("out")) {
                if (!allowTangents) return reader.Fail(at, "tangents are only read for position and scale keys");
                tangents = true;
                if (k.contains("in") && !reader.Vec3(k["in"], R::At(at, "in"), key.inTangent)) return false;
                if (k.contains("out") && !reader.Vec3(k["out"], R::At(at, "out"), key.outTangent)) return false;
            }
        } else {
            return reader.Fail(at, "a key is [time, [x, y, z]] or {\"time\": t, \"value\": [x, y, z]}");
        }
        if (!CheckTime(reader, at, key.time, out.empty() ? 0.0f : out.back().time, i, length)) return false;
        out.push_back(key);
        explicitTangents.push_back(tangents);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (explicitTangents[i]) continue;
        // At the ends a key stands in for its missing neighbour, which gives a one-sided slope.
        // Values 0, 1, 6 at times 0, 1, 3 get the slopes 1/1 = 1, 6/3 = 2 and 5/2 = 2.5. A single
        // key has dt 0 and gets a flat tangent.
        const Vec3Key& prev = out[i > 0 ? i - 1 : i];
        const Vec3Key& next = out[i + 1 < out.size() ? i + 1 : i];
        float dt = next.time - prev.time;
        glm::vec3 slope = dt > 0.0f ? (next.value - prev.value) / dt : glm::vec3(0.0f);
        out[i].inTangent = out[i].outTangent = slope;
    }
    return true;
}

bool ReadRotationKeys(R& reader, const nlohmann::json& list, std::string_view place, float length,
                      std::vector<RotationKey>& out) {
    std::vector<Vec3Key> euler;
    // Tangents are refused because Sample joins rotation keys by Slerp, which has no use for a
    // slope.
    if (!ReadVec3Keys(reader, list, place, length, false, euler)) return false;
    for (const Vec3Key& k : euler) {
        glm::quat q = Mathf::Euler(k.value);
        // Neighbouring keys on the same hemisphere, so each segment turns the short way.
        if (!out.empty() && glm::dot(out.back().value, q) < 0.0f) q = -q;
        out.push_back({k.time, q});
    }
    return true;
}

} // namespace

std::unique_ptr<AnimationClip> AnimationClip::Parse(const nlohmann::json& doc, std::string name, std::string_view label,
                                                    std::string& error) {
    R reader(label);
    auto clip = std::unique_ptr<AnimationClip>(new AnimationClip());
    clip->m_Name = std::move(name);
    auto fail = [&]() {
        error = reader.Error();
        return nullptr;
    };
    if (!reader.Object(doc, "", {"length", "loop", "interpolation", "tracks", "rootMotion"})) return fail();
    if (!reader.Number(doc, "length", "", clip->m_Length, true)) return fail();
    // Negated so that NaN fails too. RootDelta divides by this length and CheckTime uses it as the
    // upper bound, so it is settled before any key is read.
    if (!(clip->m_Length > 0.0f) || !std::isfinite(clip->m_Length)) {
        reader.Fail("length", "must be a positive number of seconds");
        return fail();
    }
    if (!reader.Bool(doc, "loop", "", clip->m_Loop)) return fail();
    KeyInterpolation defaultInterpolation = KeyInterpolation::Linear;
    if (!ReadInterpolation(reader, doc, "", defaultInterpolation)) return fail();

    if (auto it = doc.find("tracks"); it != doc.end()) {
        if (!reader.Array(*it, "tracks")) return fail();
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& t = (*it)[i];
            const std::string at = R::At("tracks", i);
            if (!reader.Object(t, at, {"path", "interpolation", "localPosition", "localRotation", "localScale"})) return fail();
            ClipTrack track;
            track.interpolation = defaultInterpolation;
            if (!reader.Text(t, "path", at, track.path, true) || !ReadInterpolation(reader, t, at, track.interpolation))
                return fail();
            for (const ClipTrack& other : clip->m_Tracks) {
                if (other.path == track.path) {
                    reader.Fail(R::At(at, "path"), "\"" + track.path + "\" already has a track in this clip");
                    return fail();
                }
            }
            if (t.contains("localPosition") &&
                !ReadVec3Keys(reader, t["localPosition"], R::At(at, "localPosition"), clip->m_Length, true, track.position))
                return fail();
            if (t.contains("localRotation") &&
                !ReadRotationKeys(reader, t["localRotation"], R::At(at, "localRotation"), clip->m_Length, track.rotation))
                return fail();
            if (t.contains("localScale") &&
                !ReadVec3Keys(reader, t["localScale"], R::At(at, "localScale"), clip->m_Length, true, track.scale))
                return fail();
            if (track.position.empty() && track.rotation.empty() && track.scale.empty()) {
                reader.Fail(at, "a track needs localPosition, localRotation or localScale keys");
                return fail();
            }
            clip->m_Tracks.push_back(std::move(track));
        }
    }

    if (auto it = doc.find("rootMotion"); it != doc.end()) {
        const auto& rm = *it;
        if (!reader.Object(rm, "rootMotion", {"velocity", "angularVelocity", "position", "rotation", "interpolation"}))
            return fail();
        // The keys present decide the kind. With none of the four, RootKind::None stays and
        // HasRootMotion is false; with one of a pair, the other counts as no motion.
        const bool velocity = rm.contains("velocity") || rm.contains("angularVelocity");
        const bool keyed = rm.contains("position") || rm.contains("rotation");
        if (velocity && keyed) {
            reader.Fail("rootMotion", "give either velocity/angularVelocity or position/rotation keys, not both");
            return fail();
        }
        if (velocity) {
            clip->m_RootKind = RootKind::Velocity;
            if (rm.contains("velocity") && !reader.Vec3(rm["velocity"], "rootMotion.velocity", clip->m_RootVelocity))
                return fail();
            if (rm.contains("angularVelocity") &&
                !reader.Vec3(rm["angularVelocity"], "rootMotion.angularVelocity", clip->m_RootAngularVelocity))
                return fail();
        } else if (keyed) {
            clip->m_RootKind = RootKind::Keyed;
            if (!ReadInterpolation(reader, rm, "rootMotion", clip->m_RootInterpolation)) return fail();
            if (rm.contains("position") &&
                !ReadVec3Keys(reader, rm["position"], "rootMotion.position", clip->m_Length, true, clip->m_RootPosition))
                return fail();
            // Kept as angles, not sent through ReadRotationKeys: linear keys at 0 and 360 degrees
            // give 180 halfway, whereas two quaternions for 0 and 360 would be the same
            // orientation and show no turn.
            if (rm.contains("rotation") &&
                !ReadVec3Keys(reader, rm["rotation"], "rootMotion.rotation", clip->m_Length, true, clip->m_RootEuler))
                return fail();
        }
    }
    return clip;
}

glm::vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float time, KeyInterpolation interpolation) {
    if (keys.empty()) return glm::vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The early returns leave only times strictly between
    // the end keys, so `next` is neither begin nor end and `next - 1` exists. Where two inner keys
    // share a time, `a` is the later one, so a step takes its new value there.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Vec3Key& k) { return t < k.time; });
    const Vec3Key& b = *next;
    const Vec3Key& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float u = (time - a.time) / span;
    if (interpolation == KeyInterpolation::Linear) return a.value + (b.value - a.value) * u;
    // Cubic Hermite. Tangents are per second, so the span scales them to u running from 0 to 1.
    // From value 0 to 4 over 2 seconds, with a.outTangent 4 and b.inTangent 0, halfway gives 0.125
    // * 2 * 4 + 0.5 * 4 = 3.
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

glm::quat AnimationClip::Sample(const std::vector<RotationKey>& keys, float time) {
    if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const RotationKey& k) { return t < k.time; });
    const RotationKey& b = *next;
    const RotationKey& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    return Mathf::Slerp(a.value, b.value, (time - a.time) / span);
}

glm::quat AnimationClip::RootRotationAt(float t) const {
    if (m_RootEuler.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return Mathf::Euler(Sample(m_RootEuler, t, m_RootInterpolation));
}

void AnimationClip::RootSegment(float a, float b, glm::vec3& position, glm::quat& rotation) const {
    if (m_RootKind == RootKind::Velocity) {
        // Only the time difference matters here, so `a` and `b` may lie outside the clip. At 2
        // units and 90 degrees per second, one second gives a 90 degree turn and a 2 unit step
        // along the 45 degree heading.
        const float dt = b - a;
        rotation = Mathf::Euler(m_RootAngularVelocity * dt);
        // Moving along the mid-way heading keeps a turning walk on its arc.
        position = Mathf::Euler(m_RootAngularVelocity * (dt * 0.5f)) * (m_RootVelocity * dt);
        return;
    }
    const glm::quat ra = RootRotationAt(a);
    const glm::quat inverseA = glm::inverse(ra);
    // Undoing the rotation at `a` turns the difference of two samples into a step and a turn seen
    // from the object's frame at `a`, whatever way it faces by then.
    rotation = glm::normalize(inverseA * RootRotationAt(b));
    const glm::vec3 pa = Sample(m_RootPosition, a, m_RootInterpolation);
    const glm::vec3 pb = Sample(m_RootPosition, b, m_RootInterpolation);
    position = m_RootPosition.empty() ? glm::vec3(0.0f) : inverseA * (pb - pa);
}

void AnimationClip::RootDelta(float from, float to, bool loop, glm::vec3& position, glm::quat& rotation) const {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (m_RootKind == RootKind::None || from == to) return;
    if (to < from) {
        // If forward moves by p and turns by q, undoing it turns by inverse(q) and moves by
        // -(inverse(q) * p). The swapped arguments have from < to, so this recurses once.
        glm::vec3 p;
        glm::quat q;
        RootDelta(to, from, loop, p, q);
        rotation = glm::inverse(q);
        position = -(rotation * p);
        return;
    }
    const float length = m_Length;
    if (!loop) {
        RootSegment(std::clamp(from, 0.0f, length), std::clamp(to, 0.0f, length), position, rotation);
        return;
    }
    if (m_RootKind == RootKind::Velocity) {
        RootSegment(from, to, position, rotation); // constant rates need no loop bookkeeping
        return;
    }
    // floor places negative times too: with length 2, -0.5 is loop -1 at 1.5. A span from 1.5 to
    // 6.5 covers loops 0 to 3 with a = 1.5 and b = 0.5, and is joined from 1.5 to 2, two whole
    // clips, then 0 to 0.5.
    const float loopA = std::floor(from / length), loopB = std::floor(to / length);
    const float a = from - loopA * length, b = to - loopB * length;
    if (loopA == loopB) {
        RootSegment(a, b, position, rotation);
        return;
    }
    // Each piece is given in the frame where the one before it ended, so its step must be turned
    // by the rotation gathered so far, before that rotation grows.
    auto append = [&](const glm::vec3& p, const glm::quat& q) {
        position += rotation * p;
        rotation = glm::normalize(rotation * q);
    };
    glm::vec3 p;
    glm::quat q;
    RootSegment(a, length, position, rotation);
    // At most 64 whole loops are added, which bounds the work for a huge time step. Limiting
    // before the cast also keeps the value within int.
    const int whole = static_cast<int>(std::min(loopB - loopA - 1.0f, 64.0f));
    if (whole > 0) {
        RootSegment(0.0f, length, p, q);
        for (int i = 0; i < whole; ++i) append(p, q);
    }
    RootSegment(0.0f, b, p, q);
    append(p, q);
}

} // namespace engine
