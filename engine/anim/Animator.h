// The animation controller of a character: parameters, layered state machines, cross-fades and root motion.
#pragma once
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationSystem;
class AnimatorController;
class Node;
class StateMachineBehaviour;
class AnimationClip;
struct AnimatorState;
struct ClipTrack;
template <class T>
class TypeBuilder;

enum class AnimatorUpdateMode : uint8_t {
    Normal,        // advances by the frame's scaled delta: time scale 0 freezes it
    UnscaledTime,  // advances by real time whatever the time scale
};

/// Plays the controller file named by its "controller" field (content/animation/NAME.controller.json).
///
/// Designer fields: "controller" (text), "applyRootMotion" (bool, false), "speed" (float, 1), "updateMode"
/// ("Normal" or "UnscaledTime"), "keepStateOnDisable" (bool, false).
///
/// Timing. Everything is evaluated in the frame's animation phase (after the per-frame calls and routines):
/// parameter setters take effect there, and Play / CrossFade requests are applied there, so a state query
/// made in the same per-frame call still reports the old state. During a cross-fade the current state is
/// still the one being left; the state being entered is only the next state until the fade completes.
///
/// Ids. Names become ids with StringToHash once; the id overloads are the ones to call every frame (the
/// name overloads hash the name on each call and are meant for occasional use).
///
/// Root motion. Each evaluation computes how the first layer's clips move the object: DeltaPosition() (world
/// space) and DeltaRotation() (a turn in the object's own frame). If a component of this object overrides
/// OnAnimatorMove it is called with the deltas and the animator applies nothing itself; otherwise, with
/// applyRootMotion on, the deltas are applied to the object's node. Changing applyRootMotion while playing
/// re-initialises the state machines at the next evaluation (every layer restarts in its default state;
/// parameter values are kept), so it is not a switch to flip every frame.
///
/// A controller that fails to load is reported once; the animator then leaves its nodes as they are, keeps
/// calling OnAnimatorMove with zero deltas, and ignores parameter and state calls.
class Animator : public Component {
public:
    /// Normalised time for Play meaning "keep the time if the state already plays, else start at 0".
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    /// Id of a parameter, state ("Layer.State" or "State") or tag name.
    static int StringToHash(std::string_view name);

    // ---- Set-up ----------------------------------------------------------------------------------
    const std::string& ControllerName() const { return m_ControllerName; }
    /// Plays another controller from its next use (parameters start from its defaults).
    void SetController(std::string name);
    /// True when a controller is bound and usable (binds it now if needed).
    bool HasController() const;
    const AnimatorController* Controller() const { return m_Controller; }
    /// Resolves the node paths again and restarts the state machines with default parameters, at the
    /// next use (after children were added, renamed or moved).
    void Rebind();

    float Speed() const { return m_Speed; }
    /// Multiplier on the controller's advance; 1 is normal. Negative speeds play backwards (not supported
    /// for exit times and triggers at loop boundaries).
    void SetSpeed(float speed) { m_Speed = speed; }
    AnimatorUpdateMode UpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_UpdateMode = mode; }
    bool ApplyRootMotion() const { return m_ApplyRootMotion; }
    /// A change while the controller is bound re-initialises the state machines (see the class comment).
    void SetApplyRootMotion(bool apply);
    bool KeepStateOnDisable() const { return m_KeepStateOnDisable; }
    /// Off (the default): disabling the animator or its object restarts the state machines in their default
    /// states when it is enabled again. Parameters are kept either way.
    void SetKeepStateOnDisable(bool keep) { m_KeepStateOnDisable = keep; }

    // ---- Parameters ------------------------------------------------------------------------------
    // Unknown parameters and type mismatches are warned about once per parameter and otherwise ignored
    // (getters then give 0 / false).
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    /// One step of a first-order filter toward `value`: v += (value - v) * deltaTime / (dampTime + deltaTime).
    /// Call it once per frame with that frame's delta. dampTime 0 sets the value at once; no velocity is kept.
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const;
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    /// For a trigger: whether it is set and not yet consumed.
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition that tests it is taken (or ResetTrigger).
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name);
    bool HasParameter(int id) const;
    int ParameterCount() const;

    // ---- States ----------------------------------------------------------------------------------
    // `layer` -1 means the first layer holding a state with that name. Requests are applied at the next
    // evaluation; only the first request a layer receives before its evaluation is honoured.

    /// Switches to the state with no transition, at `normalizedTime` (kKeepTime: see its comment).
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateId, int layer = -1, float normalizedTime = kKeepTime);
    /// Cross-fades over `normalizedTransitionDuration` times the length of the state being left; the
    /// destination starts at `normalizedTimeOffset`.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0.0f);
    void CrossFade(int stateId, float normalizedTransitionDuration, int layer = -1, float normalizedTimeOffset = 0.0f);
    /// As CrossFade with the duration and the destination's start in seconds.
    void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(int stateId, float fixedTransitionDuration, int layer = -1, float fixedTimeOffset = 0.0f);

    /// The state a layer plays; during a cross-fade, the one being left.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state a layer cross-fades into (all zero when it is in no cross-fade).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateId) const;

    int LayerCount() const;
    /// Empty for an index out of range.
    std::string_view LayerName(int layer) const;
    int LayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    /// Layer 0 always has full weight.
    void SetLayerWeight(int layer, float weight);

    // ---- Root motion -----------------------------------------------------------------------------
    /// How far the last evaluation moved the root, in world space.
    const glm::vec3& DeltaPosition() const { return m_DeltaPosition; }
    /// How the last evaluation turned the root, in the object's own frame: rotation = rotation * delta.
    const glm::quat& DeltaRotation() const { return m_DeltaRotation; }
    /// True when the clips the first layer played in the last evaluation carry root motion.
    bool HasRootMotion() const { return m_HasRootMotion; }
    /// Applies the last evaluation's deltas to the object's node (what the animator does itself when no
    /// component handles OnAnimatorMove); meant to be called from OnAnimatorMove.
    void ApplyBuiltinRootMotion();

    // ---- Clips laid over from outside ------------------------------------------------------------
    // A cut-scene plays clips on a character with or without its state machines: each overlay slot
    // samples one clip at a time its owner sets and blends it over the pose by a weight, after the state
    // machines have written theirs. Works with no controller bound too (the state machine detached).

    /// A free slot (weight 0 until set).
    int AddOverlay();
    /// From the next evaluation the slot samples `clip` at `time` seconds (wrapped when the clip loops,
    /// else clamped) with `weight` (0..1). Nodes the state machines drive blend from their pose of this
    /// evaluation; the others from the pose they had when the clip was first set in the slot.
    void SetOverlay(int slot, const AnimationClip* clip, float time, float weight);
    /// Frees the slot; nodes no state machine drives go back to where they stood before it.
    void RemoveOverlay(int slot);

    // ---- Lifecycle -------------------------------------------------------------------------------
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Registers the designer fields and operations (called by the registry).
    static void Describe(TypeBuilder<Animator>& type);

private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        float time = 0.0f;      // normalised
        float prevTime = 0.0f;  // normalised time before this evaluation's advance
        float length = 1.0f;    // seconds at the current blend weights
        bool handled = false;   // had its callback in this evaluation
        std::vector<float> weights;  // per leaf of the state
    };
    struct Request {
        enum Kind : uint8_t { None, Play, CrossFade } kind = None;
        int state = -1;
        float time = 0.0f;
        float duration = 0.0f;
        bool fixedDuration = false;
        float offset = 0.0f;
        bool fixedOffset = false;
    };
    struct Event {
        enum Kind : uint8_t { Enter, Update, Exit } kind = Update;
        int state = -1;
        AnimatorStateInfo info;
    };
    struct LayerRuntime {
        Playback current, next;
        bool inTransition = false;
        float elapsed = 0.0f, duration = 0.0f;
        float weight = 1.0f;
        bool needsEnter = true;
        int eventCount = 0;  // before the events, with what every evaluation reads: most frames queue none
        Request request;
        std::array<Event, 8> events;
    };
    struct Parameter {
        int hash = 0;
        uint8_t type = 0;  // AnimatorParameterType
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    bool EnsureBound();
    /// After the loader wrote the "controller" field: rebind at the next use if the name changed.
    void ControllerFieldRead();
    void Bind();
    void Unbind();
    void ResetRuntime();
    void Evaluate();
    void Restart();
    bool EnsureBoundConst() const { return const_cast<Animator*>(this)->EnsureBound(); }
    void StepLayer(int layer, float dt);
    void DispatchEvents(int layer);
    void ApplyRequest(int layer);
    int FindTransition(int layer) const;
    bool ExitTimeReached(const Playback& p, bool loop, float exitTime) const;
    bool ConditionsHold(int layer, int transition) const;
    void StartTransition(int layer, int state, float seconds, float offset, bool fixedOffset);
    void EnterPlayback(int layer, Playback& p, int state, float time, bool fixedTime = false);
    void Advance(int layer, Playback& p, float dt);
    void ComputeWeights(int layer, Playback& p);
    void ComputeNodeWeights(const AnimatorState& state, int node, float weight, float* leafWeights);
    void Push(int layer, Event::Kind kind, Playback& p);
    AnimatorStateInfo Info(int layer, const Playback& p) const;
    void EvaluatePose();
    void SamplePlayback(int layer, const Playback& p, float weight, bool rootMotion);
    void WritePose();
    void DeliverRootMotion();

    struct OverlayTrack {
        const ClipTrack* track = nullptr;
        Ref<Node> node;
        glm::vec3 restPosition{0.0f}, restScale{1.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Overlay {
        bool used = false;
        bool applied = false;  // moved its nodes in the last evaluation
        const AnimationClip* clip = nullptr;
        float time = 0.0f;
        float weight = 0.0f;
        std::vector<OverlayTrack> tracks;
    };
    void BindOverlay(Overlay& overlay, const AnimationClip* clip);
    void ApplyOverlays();
    void RestoreOverlay(Overlay& overlay);
    /// True when the bound controller writes `channel` of `node` (so the pose there is fresh each evaluation).
    bool ControllerDrives(const Node* node, uint8_t channel) const;

    /// Logs `message` the first time `id` is warned about for that kind of name (parameter or state).
    void WarnOnce(int id, bool state, const std::string& message) const;
    bool Enqueue(int stateId, std::string_view name, int layer, const Request& request);
    /// Index of the parameter `id` if its type is one of `typeMask` (bits 1 << AnimatorParameterType),
    /// else -1 after a warning (once per id) naming it by `name` when given.
    int Resolve(int id, std::string_view name, unsigned typeMask) const;
    void PlayByName(std::string_view stateName) { Play(stateName); }
    const AnimatorState& StateOf(int layer, int state) const;

    // Designer fields.
    std::string m_ControllerName;
    bool m_ApplyRootMotion = false;
    float m_Speed = 1.0f;
    AnimatorUpdateMode m_UpdateMode = AnimatorUpdateMode::Normal;
    bool m_KeepStateOnDisable = false;

    // Binding.
    AnimationSystem* m_System = nullptr;
    int m_SystemSlot = -1;
    const AnimatorController* m_Controller = nullptr;
    std::string m_BoundName;  // the name last bound, to tell a real change from a rewrite of the same name
    bool m_BindTried = false;
    bool m_RebindPending = false;
    bool m_RestartPending = false;  // applyRootMotion changed: restart with exit calls
    bool m_ResetPending = false;    // disabled: start afresh, silently
    bool m_Evaluating = false;
    mutable std::vector<int64_t> m_Warned;

    std::vector<Parameter> m_Parameters;
    std::vector<LayerRuntime> m_Layers;
    std::vector<std::unique_ptr<StateMachineBehaviour>> m_Behaviours;
    std::vector<std::vector<std::pair<int, int>>> m_StateBehaviours;  // [layer][state] -> range in m_Behaviours
    std::vector<float> m_Scratch;

    // Pose buffers, one entry per bound node.
    std::vector<Ref<Node>> m_Nodes;
    std::vector<uint8_t> m_Channels;
    std::vector<glm::vec3> m_DefaultPosition, m_DefaultScale, m_Position, m_Scale, m_SumPosition, m_SumScale;
    std::vector<glm::quat> m_DefaultRotation, m_Rotation, m_SumRotation;
    std::vector<glm::vec3> m_SumWeight;  // position, rotation and scale weights of the layer being summed

    // Root motion of the last evaluation.
    glm::vec3 m_RootPosition{0.0f};
    glm::quat m_RootRotationSum{0.0f, 0.0f, 0.0f, 0.0f};
    float m_RootWeight = 0.0f;
    glm::vec3 m_DeltaPosition{0.0f};
    glm::quat m_DeltaRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_HasRootMotion = false;

    std::vector<Overlay> m_Overlays;
};

} // namespace engine
