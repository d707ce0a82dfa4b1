// What a layer of an animator is playing: the state's name ids, its normalised time, length and speed.
#pragma once
#include "engine/anim/AnimatorHash.h"
#include <string_view>

namespace engine {

struct AnimatorStateInfo {
    int fullPathHash = 0;   // id of "Layer.State"; 0 when the layer plays nothing
    int shortNameHash = 0;  // id of "State"
    int tagHash = 0;        // id of the state's tag (0 when it has none)
    /// Whole loops done plus the fraction of the current one: 2.25 is a quarter into the third loop.
    float normalizedTime = 0.0f;
    /// Seconds one loop lasts at speed 1 (for a blend tree, the weighted lengths of its clips).
    float length = 0.0f;
    float speed = 1.0f;            // the state's own speed
    float speedMultiplier = 1.0f;  // value of its speed parameter, 1 without one
    bool loop = false;

    /// True for "Layer.State" and for "State".
    bool IsName(std::string_view name) const {
        const int id = AnimatorHash(name);
        return fullPathHash != 0 && (id == fullPathHash || id == shortNameHash);
    }
    bool IsTag(std::string_view tag) const { return tagHash != 0 && AnimatorHash(tag) == tagHash; }
};

/// Progress of the cross-fade a layer is in (all zero when it is in none).
struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f;  // 0 at the start, 1 at the end
    float duration = 0.0f;        // seconds
};

} // namespace engine
