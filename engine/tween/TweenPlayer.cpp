/*
 * Plays the tweens of one component by writing to its node each update. Every entry in Tweens has
 * a State at the same index, and the public methods match the two up before changing anything.
 * Begin records the node's placement and resets the clock; Update then scales the frame time and
 * passes it to Advance, which works out the loop and the progress within it, and Apply computes
 * the placement from the recorded start. Because nothing is accumulated on the node itself, frame
 * steps of different sizes do not make a tween drift.
 */
#include "engine/tween/TweenPlayer.h"
#include "engine/tween/TweenCodec.h"
#include "engine/core/Clock.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <cmath>
#include <numbers>

namespace engine {

namespace {

/// The punch's swing at normalised time `t`: starts and ends at 0 and dies down linearly.
float Shake(float t, int vibrato, float elasticity) {
    // The sine makes `vibrato` half swings, alternately towards the strength and away from it, and
    // elasticity shrinks only the negative ones. With vibrato 2, elasticity 0.5 and t = 0.75, the
    // sine is -1, the fade 0.25 and the result -0.125.
    const float swing = std::sin(std::numbers::pi_v<float> * static_cast<float>(vibrato) * t) * (1.0f - t);
    return swing < 0.0f ? swing * elasticity : swing;
}

bool IsPunch(TweenKind kind) {
    return kind == TweenKind::PunchPosition || kind == TweenKind::PunchRotation || kind == TweenKind::PunchScale;
}

} // namespace

// Resizing keeps the states of the indices that remain and gives new ones the defaults. State
// follows the index, not the id.
void TweenPlayer::EnsureStates() {
    if (m_States.size() != Tweens.size()) m_States.resize(Tweens.size());
}

void TweenPlayer::Awake() { EnsureStates(); }

void TweenPlayer::Start() {
    EnsureStates();
    // A tween already begun by an earlier Play or Restart is skipped, so it neither loses its
    // progress nor records a new start value.
    for (size_t i = 0; i < Tweens.size(); ++i)
        if (Tweens[i].AutoPlay && !m_States[i].started) Begin(i);
}

// Captures all the start values whatever the kind. The rotation is kept twice: Rotate blends the
// Euler angles, while Rewind and PunchRotation need the quaternion.
void TweenPlayer::Begin(size_t index) {
    const TweenDefinition& tween = Tweens[index];
    State& s = m_States[index];
    const Node& node = GetNode();
    s.startPosition = node.LocalPosition();
    s.startRotation = node.LocalRotation();
    s.startEuler = node.LocalEulerAngles();
    s.startScale = node.LocalScale();
    s.pathLength = 0.0f;
    if (tween.Kind == TweenKind::Move && !tween.Path.empty()) {
        glm::vec3 from = s.startPosition;
        for (const glm::vec3& p : tween.Path) {
            // Relative waypoints are offsets from the start position, not from the previous
            // waypoint. PathPoint must resolve them the same way, or its distances would not match
            // this total.
            const glm::vec3 to = tween.Relative ? s.startPosition + p : p;
            s.pathLength += glm::length(to - from);
            from = to;
        }
    }
    s.elapsed = 0.0f;
    s.playing = true;
    s.started = true;
    s.complete = false;
}

void TweenPlayer::Play(const std::string& id) {
    EnsureStates();
    for (size_t i = 0; i < Tweens.size(); ++i) {
        if (Tweens[i].Id != id) continue;
        State& s = m_States[i];
        if (s.playing) continue;
        // Only a first or finished run records a new start; a paused one keeps its elapsed time
        // and start values.
        if (!s.started || s.complete) Begin(i);
        else s.playing = true;
    }
}

// Begin takes the node's present placement as the new start. A relative Move by 2 restarted when
// it has covered 1 therefore ends at 3 from the first start; call Rewind first to replay from the
// old place.
void TweenPlayer::Restart(const std::string& id) {
    EnsureStates();
    for (size_t i = 0; i < Tweens.size(); ++i)
        if (Tweens[i].Id == id) Begin(i);
}

void TweenPlayer::Pause(const std::string& id) {
    EnsureStates();
    for (size_t i = 0; i < Tweens.size(); ++i)
        if (Tweens[i].Id == id) m_States[i].playing = false;
}

void TweenPlayer::Rewind(const std::string& id) {
    EnsureStates();
    for (size_t i = 0; i < Tweens.size(); ++i) {
        if (Tweens[i].Id != id) continue;
        State& s = m_States[i];
        // Without a run the start values are mere defaults, and writing them would move the node
        // to the origin or reset its rotation or scale.
        if (s.started) {
            Node& node = GetNode();
            switch (Tweens[i].Kind) {
            case TweenKind::Move:
            case TweenKind::PunchPosition: node.SetLocalPosition(s.startPosition); break;
            case TweenKind::Rotate:
            case TweenKind::PunchRotation: node.SetLocalRotation(s.startRotation); break;
            case TweenKind::Scale:
            case TweenKind::PunchScale: node.SetLocalScale(s.startScale); break;
            }
        }
        // Also clears `complete`, so the tween leaves CompletedCount and the next Play begins
        // afresh.
        s = State{};
    }
}

// Negative values and NaN become 0, which holds every tween still while it remains playing.
void TweenPlayer::SetSpeed(float speed) { m_Speed = speed > 0.0f ? speed : 0.0f; }

bool TweenPlayer::IsPlaying(std::string_view id) const {
    // A const method cannot resize the states, so the loop stops at the shorter list. A tween
    // waiting out its delay counts as playing.
    for (size_t i = 0; i < Tweens.size() && i < m_States.size(); ++i)
        if (Tweens[i].Id == id && m_States[i].playing) return true;
    return false;
}

int TweenPlayer::CompletedCount(std::string_view id) const {
    int n = 0;
    for (size_t i = 0; i < Tweens.size() && i < m_States.size(); ++i)
        if (Tweens[i].Id == id && m_States[i].complete) ++n;
    return n;
}

void TweenPlayer::Update() { Advance(GetWorld().GetClock().DeltaTime() * m_Speed); }

void TweenPlayer::Advance(float dt) {
    EnsureStates();
    for (size_t i = 0; i < Tweens.size(); ++i) {
        State& s = m_States[i];
        if (!s.playing) continue;
        const TweenDefinition& tween = Tweens[i];
        s.elapsed += dt;
        // Below zero the delay is still running and the node is not written, though its start
        // value was already taken in Begin.
        const float active = s.elapsed - tween.Delay;
        if (active < 0.0f) continue;
        // Number of whole loops passed. With delay 1, duration 2 and elapsed 3.5, active is 2.5,
        // loop is 1 and t is 0.25; a yoyo turns that into 0.75.
        const float loop = std::floor(active / tween.Duration);
        const bool yoyo = tween.LoopType == LoopType::Yoyo;
        if (tween.Loops != -1 && loop >= static_cast<float>(tween.Loops)) {
            // The end of the last loop: a yoyo that played an even number of loops is back at the start.
            const bool backwards = yoyo && tween.Loops % 2 == 0;
            // A frame rarely falls exactly on the end, so the final placement is applied
            // explicitly. At 1 a punch has no swing left and the node is back at its start.
            Apply(i, IsPunch(tween.Kind) ? 1.0f : (backwards ? 0.0f : 1.0f));
            s.playing = false;
            s.complete = true;
            continue;
        }
        float t = (active - loop * tween.Duration) / tween.Duration;
        if (yoyo && static_cast<long long>(loop) % 2 == 1) t = 1.0f - t;
        Apply(i, t);
    }
}

glm::vec3 TweenPlayer::PathPoint(size_t index, float progress, glm::vec3* heading) const {
    const TweenDefinition& tween = Tweens[index];
    const State& s = m_States[index];
    // Progress is measured in distance, which keeps the pace even across legs of different length.
    // For legs of 3 and 4, progress 0.5 means 3.5: the first leg uses 3 and the point lies 0.5
    // into the second.
    float remaining = progress * s.pathLength;
    glm::vec3 from = s.startPosition;
    glm::vec3 to = from;
    for (const glm::vec3& p : tween.Path) {
        to = tween.Relative ? s.startPosition + p : p;
        const float length = glm::length(to - from);
        // Repeated points have no direction and would divide by zero; skipping them keeps the last
        // heading.
        if (length > 0.0f) {
            *heading = (to - from) / length;
            if (remaining <= length) return from + (to - from) * (remaining / length);
            remaining -= length;
        }
        from = to;
    }
    // Reached when an overshooting curve asks for more than the whole path, so the node waits at
    // the last waypoint instead of passing it.
    return to;
}

void TweenPlayer::Apply(size_t index, float t) {
    const TweenDefinition& tween = Tweens[index];
    const State& s = m_States[index];
    Node& node = GetNode();
    // Punches take the raw progress; their Ease setting has no effect.
    const float e = IsPunch(tween.Kind) ? t : Evaluate(tween.Ease, t);
    switch (tween.Kind) {
    case TweenKind::Move: {
        if (tween.Path.empty()) {
            const glm::vec3 end = tween.Relative ? s.startPosition + tween.To : tween.To;
            node.SetLocalPosition(s.startPosition + (end - s.startPosition) * e);
            break;
        }
        glm::vec3 heading{0.0f};
        const glm::vec3 at = PathPoint(index, e, &heading);
        // A vertical leg has no direction about Y, so only the position is written and the
        // rotation stays as it was.
        if (tween.OrientToPath && (heading.x != 0.0f || heading.z != 0.0f)) {
            // Playing a yoyo loop backwards walks the path the other way round.
            const bool backwards = tween.LoopType == LoopType::Yoyo &&
                                   static_cast<long long>(std::floor((s.elapsed - tween.Delay) / tween.Duration)) % 2 == 1;
            const glm::vec3 facing = backwards ? -heading : heading;
            // Yaw 0 faces +Z and 90 faces +X. Pitch and roll are set to 0 below.
            const float yaw = std::atan2(facing.x, facing.z) * 180.0f / std::numbers::pi_v<float>;
            node.SetLocalPositionAndRotation(at, Mathf::Euler(0.0f, yaw, 0.0f));
        } else {
            node.SetLocalPosition(at);
        }
        break;
    }
    case TweenKind::Rotate: {
        const glm::vec3 end = tween.Relative ? s.startEuler + tween.To : tween.To;
        // Blending the angles rather than quaternions lets a relative turn of 360 degrees go all
        // the way round.
        node.SetLocalRotation(Mathf::Euler(s.startEuler + (end - s.startEuler) * e));
        break;
    }
    case TweenKind::Scale: {
        const glm::vec3 end = tween.Relative ? s.startScale + tween.To : tween.To;
        node.SetLocalScale(s.startScale + (end - s.startScale) * e);
        break;
    }
    case TweenKind::PunchPosition:
        node.SetLocalPosition(s.startPosition + tween.To * Shake(t, tween.Vibrato, tween.Elasticity));
        break;
    case TweenKind::PunchRotation:
        // Multiplying on the right shakes about the node's own axes as they stood at the start.
        node.SetLocalRotation(s.startRotation * Mathf::Euler(tween.To * Shake(t, tween.Vibrato, tween.Elasticity)));
        break;
    case TweenKind::PunchScale:
        node.SetLocalScale(s.startScale + tween.To * Shake(t, tween.Vibrato, tween.Elasticity));
        break;
    }
}

PURRVALE_REGISTER(TweenPlayer) {
    type.Field("Tweens", &TweenPlayer::Tweens);
    type.Operation("Play", &TweenPlayer::Play);
    type.Operation("Restart", &TweenPlayer::Restart);
    type.Operation("Pause", &TweenPlayer::Pause);
    type.Operation("Rewind", &TweenPlayer::Rewind);
    type.Operation("SetSpeed", &TweenPlayer::SetSpeed);
}

} // namespace engine
