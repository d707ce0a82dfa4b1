// One tween as a designer writes it in a scene file: what it animates, towards what, how long, with which curve and how often.
#pragma once
#include <glm/vec3.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What a tween drives on its object's node. Move, Rotate and Scale go from the value the node has
/// when the tween starts to `To` (or by `To`, when relative); the punches shake away from that value
/// and come back to it.
enum class TweenKind : uint8_t { Move, Rotate, Scale, PunchPosition, PunchRotation, PunchScale };

/// Easing curves: progress in [0, 1] to eased progress (Back and Elastic overshoot on the way).
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
    OutBounce,
    OutElastic
};

/// Restart jumps back to the start at each loop; Yoyo plays every other loop backwards.
enum class LoopType : uint8_t { Restart, Yoyo };

/// Eased progress of `t` (clamped to [0, 1]); 0 maps to 0 and 1 to 1 for every curve.
float Evaluate(Ease ease, float t);

struct TweenDefinition {
    /// What `Play`, `Restart` and `Pause` of the tween component name it by.
    std::string Id;
    TweenKind Kind = TweenKind::Move;
    /// Local end value (position in metres, Euler degrees, scale factors), or the punch's strength.
    glm::vec3 To{0.0f};
    /// Move only: local waypoints visited in order from the start value; `To` is then unused.
    std::vector<glm::vec3> Path;
    /// Move, Rotate, Scale: `To` is added to the start value instead of replacing it.
    bool Relative = false;
    /// Move along a path: turn about Y to face the way the node goes.
    bool OrientToPath = false;
    float Duration = 1.0f;
    /// Seconds waited after each start before the first loop plays.
    float Delay = 0.0f;
    engine::Ease Ease = Ease::OutQuad;
    /// Number of plays; -1 loops for ever.
    int Loops = 1;
    engine::LoopType LoopType = LoopType::Restart;
    /// Starts playing when the component starts.
    bool AutoPlay = false;
    /// Punches: oscillations over the duration, and how far the swings past the start value reach (0 to 1).
    int Vibrato = 10;
    float Elasticity = 1.0f;
};

} // namespace engine
