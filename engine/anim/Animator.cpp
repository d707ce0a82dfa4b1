/*
 * Runs a controller's state machines for one object and writes the blended clip poses to its
 * nodes. Evaluate binds if needed, steps each layer and calls its behaviours before the next
 * layer, then samples the layers into pose buffers, writes them and hands over root motion. Play,
 * CrossFade and Rebind only leave a mark that a later evaluation or use picks up. The runtime
 * lists of parameters, layers and nodes run parallel to the controller's own, so its indices work
 * on them directly; Bind and Unbind therefore fill and clear them together.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/BehaviourRegistry.h"
#include "engine/anim/BlendWeights.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>
#include <cmath>

// Contents:
//   set-up and binding     - lazy binding of the controller, node paths, buffers and behaviours
//   parameters             - typed values by id
//   state requests, queries
//   evaluation             - per layer: advance, transitions, requests, behaviour calls
//   pose                   - clips summed per layer, layers blended, written to the nodes
//   root motion

namespace engine {

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::string_view, 2> names{"Normal", "UnscaledTime"};
};

namespace {
// One bit per type lets Resolve accept several at once: GetBool passes kBool | kTrigger and so
// reads triggers too.
constexpr unsigned Bit(AnimatorParameterType t) { return 1u << static_cast<unsigned>(t); }
constexpr unsigned kFloat = Bit(AnimatorParameterType::Float), kInt = Bit(AnimatorParameterType::Int),
                   kBool = Bit(AnimatorParameterType::Bool), kTrigger = Bit(AnimatorParameterType::Trigger);
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

const char* TypeName(uint8_t type) {
    switch (static_cast<AnimatorParameterType>(type)) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
} // namespace

Animator::Animator() = default;

Animator::~Animator() {
    if (m_System) m_System->Unregister(*this);
}

int Animator::StringToHash(std::string_view name) { return AnimatorHash(name); }

// ---------------------------------------------------------------- set-up and binding

void Animator::SetController(std::string name) {
    if (name == m_ControllerName) return;
    m_ControllerName = std::move(name);
    // The binding waits for the next EnsureBound outside an evaluation, so a behaviour can call
    // this while the layers are being stepped.
    m_RebindPending = true;
}

void Animator::ControllerFieldRead() {
    // The name is compared here, when it is written, so that the per-use binding check compares none.
    if (m_ControllerName != m_BoundName) m_RebindPending = true;
}

bool Animator::HasController() const { return EnsureBoundConst(); }

void Animator::Rebind() { m_RebindPending = true; }

void Animator::SetApplyRootMotion(bool apply) {
    if (apply == m_ApplyRootMotion) return;
    m_ApplyRootMotion = apply;
    // The next Evaluate runs Restart: states already entered get their Exit, and the layers start
    // afresh.
    if (m_Controller) m_RestartPending = true;
}

bool Animator::EnsureBound() {
    // Never while evaluating: behaviours and root-motion handlers must not pull the buffers from under it.
    // Every change of the name sets m_RebindPending (SetController, the field's read), so no name is compared here.
    if (m_Evaluating || (m_BindTried && !m_RebindPending)) return m_Controller != nullptr;
    Bind();
    return m_Controller != nullptr;
}

void Animator::Bind() {
    // Nodes go back to the pose they had when first bound, so that switching controllers (or rebinding)
    // does not take the last animated pose for the rest pose.
    for (size_t n = 0; n < m_Nodes.size(); ++n) {
        Node* node = m_Nodes[n].Get();
        if (!node) continue;
        if (m_Channels[n] & kChannelPosition) node->SetLocalPosition(m_DefaultPosition[n]);
        if (m_Channels[n] & kChannelRotation) node->SetLocalRotation(m_DefaultRotation[n]);
        if (m_Channels[n] & kChannelScale) node->SetLocalScale(m_DefaultScale[n]);
    }
    // Must follow the loop above, which walks the node and channel lists cleared here.
    Unbind();
    m_RebindPending = false;
    m_BoundName = m_ControllerName;
    if (m_ControllerName.empty()) {
        m_BindTried = true;
        return;
    }
    AnimationSystem* system = m_System ? m_System : GetWorld().Service<AnimationSystem>();
    if (!system) return; // tried again once the world has an animation system
    m_BindTried = true;
    const AnimatorController* controller = system->Library().Controller(m_ControllerName, this);
    if (!controller) return;
    m_Controller = controller;

    // Kept in the controller's order, because conditions, speed parameters and blend nodes refer
    // to parameters by index.
    for (const AnimatorParameter& p : controller->Parameters()) {
        Parameter value;
        value.hash = p.hash;
        value.type = static_cast<uint8_t>(p.type);
        value.f = p.defaultFloat;
        value.i = p.defaultInt;
        value.b = p.defaultBool;
        m_Parameters.push_back(value);
    }

    const auto& layers = controller->Layers();
    // Weight and scratch buffers get the size of the largest need here, so changing states later
    // takes no allocation. Each layer has two weight buffers, for the state it plays and the one
    // fading in.
    const size_t maxLeaves = static_cast<size_t>(std::max(controller->MaxLeaves(), 1));
    m_Scratch.assign(static_cast<size_t>(std::max(controller->MaxScratch(), 1)), 0.0f);
    m_Layers.resize(layers.size());
    m_StateBehaviours.resize(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        LayerRuntime& runtime = m_Layers[l];
        runtime.weight = l == 0 ? 1.0f : std::clamp(layers[l].weight, 0.0f, 1.0f);
        runtime.current.weights.assign(maxLeaves, 0.0f);
        runtime.next.weights.assign(maxLeaves, 0.0f);
        auto& ranges = m_StateBehaviours[l];
        // m_Behaviours is one flat list in which each state owns a half-open range: states with 2,
        // 0 and 1 behaviours get (0, 2), (2, 2) and (2, 3). A behaviour that cannot be made is
        // logged and left out. Empty ranges are stored too, because DispatchEvents looks them up
        // by state index.
        for (const AnimatorState& state : layers[l].states) {
            const int begin = static_cast<int>(m_Behaviours.size());
            for (const BehaviourEntry& entry : state.behaviours) {
                std::string error;
                if (auto made = entry.type->Instantiate(*entry.fields, error)) m_Behaviours.push_back(std::move(made));
                else Log::Error("controller \"" + m_ControllerName + "\": " + entry.place + ": " + error, this);
            }
            ranges.emplace_back(begin, static_cast<int>(m_Behaviours.size()));
        }
    }

    const auto& paths = controller->BindingPaths();
    const size_t n = paths.size();
    m_Nodes.resize(n);
    m_Channels = controller->BindingChannels();
    m_DefaultPosition.assign(n, glm::vec3(0.0f));
    m_DefaultRotation.assign(n, kIdentity);
    m_DefaultScale.assign(n, glm::vec3(1.0f));
    for (size_t b = 0; b < n; ++b) {
        // A missing node loses only its own animation. Its slot stays, so the clips' binding
        // indices still fit, and WritePose passes over it.
        Node* node = GetNode().Find(paths[b]);
        if (!node) {
            Log::Warning("animator of \"" + GetGameObject().Path() + "\": controller \"" + m_ControllerName + "\" animates \"" +
                             paths[b] + "\", which is not a node under this object",
                         this);
            continue;
        }
        m_Nodes[b].Reset(node);
        m_DefaultPosition[b] = node->LocalPosition();
        m_DefaultRotation[b] = node->LocalRotation();
        m_DefaultScale[b] = node->LocalScale();
    }
    m_Position = m_DefaultPosition;
    m_Rotation = m_DefaultRotation;
    m_Scale = m_DefaultScale;
    m_SumPosition.assign(n, glm::vec3(0.0f));
    m_SumScale.assign(n, glm::vec3(0.0f));
    m_SumRotation.assign(n, glm::quat(0.0f, 0.0f, 0.0f, 0.0f));
    // x, y and z hold the summed weights of a node's position, rotation and scale.
    m_SumWeight.assign(n, glm::vec3(0.0f));
    // Comes last, because entering the default states already computes blend weights with the
    // parameters and buffers set up above.
    ResetRuntime();
}

// Drops what points into the controller or depends on its layout. Queued requests go with the
// layers, and behaviours are destroyed without an OnStateExit call. With m_BindTried cleared, the
// next EnsureBound binds again by name.
void Animator::Unbind() {
    m_Controller = nullptr;
    m_BindTried = false;
    m_RestartPending = m_ResetPending = false;
    m_Parameters.clear();
    m_Layers.clear();
    m_Behaviours.clear();
    m_StateBehaviours.clear();
    m_Nodes.clear();
    m_Channels.clear();
    m_Warned.clear();
    m_DeltaPosition = glm::vec3(0.0f);
    m_DeltaRotation = kIdentity;
    m_HasRootMotion = false;
}

// Puts each layer at the start of its default state without telling behaviours; needsEnter makes
// the next StepLayer send the Enter. Parameter values and a queued request are kept.
void Animator::ResetRuntime() {
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        LayerRuntime& L = m_Layers[l];
        L.inTransition = false;
        L.elapsed = L.duration = 0.0f;
        L.next.state = -1;
        L.needsEnter = true;
        L.eventCount = 0;
        // Primed with the default state so that queries before the first evaluation report it.
        EnterPlayback(static_cast<int>(l), L.current, m_Controller->Layers()[l].defaultState, 0.0f);
    }
}

void Animator::OnEnable() {
    if (AnimationSystem* system = GetWorld().Service<AnimationSystem>()) system->Register(*this);
}

void Animator::OnDisable() {
    if (m_System) m_System->Unregister(*this);
    // Only marked here: until the next evaluation, queries still report the state it was disabled
    // in. The reset itself sends no Exit.
    if (!m_KeepStateOnDisable && m_Controller) m_ResetPending = true;
}

void Animator::OnDestroy() {
    if (m_System) m_System->Unregister(*this);
}

// ---------------------------------------------------------------- parameters

int Animator::Resolve(int id, std::string_view name, unsigned typeMask) const {
    // Gives the index of the parameter with this hash, or -1 when there is no controller, no such
    // parameter, or one of a type outside the mask. Setters then do nothing and getters return 0
    // or false. The name is used for the message only.
    if (!EnsureBoundConst()) return -1;
    for (size_t i = 0; i < m_Parameters.size(); ++i) {
        const Parameter& p = m_Parameters[i];
        if (p.hash != id) continue;
        if (typeMask & (1u << p.type)) return static_cast<int>(i);
        WarnOnce(id, false, "parameter " + (name.empty() ? "id " + std::to_string(id) : "\"" + std::string(name) + "\"") + " is a " +
                         TypeName(p.type) + " parameter; this call does not apply to it");
        return -1;
    }
    WarnOnce(id, false, "parameter " + (name.empty() ? "id " + std::to_string(id) : "\"" + std::string(name) + "\"") +
                     " does not exist in controller \"" + m_ControllerName + "\"");
    return -1;
}

void Animator::WarnOnce(int id, bool state, const std::string& message) const {
    // The id fills the low 32 bits and bit 32 tells states from parameters: id 5 is 5 as a
    // parameter and 4294967301 as a state. The cast to uint32_t keeps the sign of a negative id
    // out of the upper bits.
    const int64_t key = (state ? int64_t{1} << 32 : 0) | static_cast<uint32_t>(id);
    if (std::find(m_Warned.begin(), m_Warned.end(), key) != m_Warned.end()) return;
    m_Warned.push_back(key);
    Log::Warning("animator of \"" + GetGameObject().Path() + "\": " + message, this);
}

void Animator::SetFloat(int id, float value) {
    if (int i = Resolve(id, {}, kFloat); i >= 0) m_Parameters[static_cast<size_t>(i)].f = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Resolve(StringToHash(name), name, kFloat); i >= 0) m_Parameters[static_cast<size_t>(i)].f = value;
}

namespace {
// Closes dt / (dampTime + dt) of the gap: from 0 towards 1, with both at 0.1, the value goes to
// 0.5 and then 0.75. The share stays below 1, so a long frame cannot overshoot. Without a damp
// time the value jumps to the target; without elapsed time it stays.
void Damp(float& v, float target, float dampTime, float dt) {
    if (dampTime <= 0.0f) {
        v = target;
        return;
    }
    if (dt <= 0.0f) return;
    v += (target - v) * dt / (dampTime + dt);
}
} // namespace

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    if (int i = Resolve(id, {}, kFloat); i >= 0) Damp(m_Parameters[static_cast<size_t>(i)].f, value, dampTime, deltaTime);
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    if (int i = Resolve(StringToHash(name), name, kFloat); i >= 0)
        Damp(m_Parameters[static_cast<size_t>(i)].f, value, dampTime, deltaTime);
}
float Animator::GetFloat(int id) const {
    int i = Resolve(id, {}, kFloat);
    return i >= 0 ? m_Parameters[static_cast<size_t>(i)].f : 0.0f;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Resolve(StringToHash(name), name, kFloat);
    return i >= 0 ? m_Parameters[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Resolve(id, {}, kInt); i >= 0) m_Parameters[static_cast<size_t>(i)].i = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Resolve(StringToHash(name), name, kInt); i >= 0) m_Parameters[static_cast<size_t>(i)].i = value;
}
int Animator::GetInteger(int id) const {
    int i = Resolve(id, {}, kInt);
    return i >= 0 ? m_Parameters[static_cast<size_t>(i)].i : 0;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Resolve(StringToHash(name), name, kInt);
    return i >= 0 ? m_Parameters[static_cast<size_t>(i)].i : 0;
}
void Animator::SetBool(int id, bool value) {
    if (int i = Resolve(id, {}, kBool); i >= 0) m_Parameters[static_cast<size_t>(i)].b = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Resolve(StringToHash(name), name, kBool); i >= 0) m_Parameters[static_cast<size_t>(i)].b = value;
}
bool Animator::GetBool(int id) const {
    // A trigger reads as true from SetTrigger until a transition consumes it or ResetTrigger
    // clears it.
    int i = Resolve(id, {}, kBool | kTrigger);
    return i >= 0 && m_Parameters[static_cast<size_t>(i)].b;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Resolve(StringToHash(name), name, kBool | kTrigger);
    return i >= 0 && m_Parameters[static_cast<size_t>(i)].b;
}
void Animator::SetTrigger(int id) {
    if (int i = Resolve(id, {}, kTrigger); i >= 0) m_Parameters[static_cast<size_t>(i)].b = true;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = Resolve(StringToHash(name), name, kTrigger); i >= 0) m_Parameters[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = Resolve(id, {}, kTrigger); i >= 0) m_Parameters[static_cast<size_t>(i)].b = false;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Resolve(StringToHash(name), name, kTrigger); i >= 0) m_Parameters[static_cast<size_t>(i)].b = false;
}

bool Animator::HasParameter(int id) const {
    if (!EnsureBoundConst()) return false;
    // Searches directly, since Resolve would warn about a missing parameter.
    return std::any_of(m_Parameters.begin(), m_Parameters.end(), [id](const Parameter& p) { return p.hash == id; });
}

int Animator::ParameterCount() const { return EnsureBoundConst() ? static_cast<int>(m_Parameters.size()) : 0; }

// ---------------------------------------------------------------- state requests and queries

bool Animator::Enqueue(int stateId, std::string_view name, int layer, const Request& request) {
    if (!EnsureBound()) return false;
    const int layers = static_cast<int>(m_Layers.size());
    int found = -1, foundLayer = layer;
    // A layer of 0 or more is searched alone. A negative one means all layers in order, and the
    // first that has the state takes the request. The index found is stored in the request, so
    // applying it needs no lookup.
    if (layer >= 0) {
        if (layer < layers) found = m_Controller->FindState(layer, stateId);
    } else {
        for (int l = 0; l < layers && found < 0; ++l) {
            found = m_Controller->FindState(l, stateId);
            foundLayer = l;
        }
    }
    if (found < 0) {
        const std::string what = name.empty() ? "id " + std::to_string(stateId) : "\"" + std::string(name) + "\"";
        WarnOnce(stateId, true, "no state " + what + (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()) +
                              " of controller \"" + m_ControllerName + "\"");
        return false;
    }
    LayerRuntime& L = m_Layers[static_cast<size_t>(foundLayer)];
    if (L.request.kind != Request::None) return false; // the first request before an evaluation wins
    L.request = request;
    L.request.state = found;
    return true;
}

// A time of kKeepTime is a marker: a state already playing outside a fade just goes on, and any
// other starts at 0.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Request r;
    r.kind = Request::Play;
    r.time = normalizedTime;
    Enqueue(StringToHash(stateName), stateName, layer, r);
}
void Animator::Play(int stateId, int layer, float normalizedTime) {
    Request r;
    r.kind = Request::Play;
    r.time = normalizedTime;
    Enqueue(stateId, {}, layer, r);
}

// Duration and offset are fractions of a state's length, the duration of the source's and the
// offset of the target's. A duration of 0.25 from a 2 second state makes a fade of 0.5 seconds.
void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    Request r;
    r.kind = Request::CrossFade;
    r.duration = normalizedTransitionDuration;
    r.offset = normalizedTimeOffset;
    Enqueue(StringToHash(stateName), stateName, layer, r);
}
void Animator::CrossFade(int stateId, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    Request r;
    r.kind = Request::CrossFade;
    r.duration = normalizedTransitionDuration;
    r.offset = normalizedTimeOffset;
    Enqueue(stateId, {}, layer, r);
}
void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    Request r;
    r.kind = Request::CrossFade;
    r.duration = fixedTransitionDuration;
    // Both values are seconds: the duration is used as it is, and EnterPlayback divides the offset
    // by the new state's length.
    r.fixedDuration = true;
    r.offset = fixedTimeOffset;
    r.fixedOffset = true;
    Enqueue(StringToHash(stateName), stateName, layer, r);
}
void Animator::CrossFadeInFixedTime(int stateId, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    Request r;
    r.kind = Request::CrossFade;
    r.duration = fixedTransitionDuration;
    r.fixedDuration = true;
    r.offset = fixedTimeOffset;
    r.fixedOffset = true;
    Enqueue(stateId, {}, layer, r);
}

const AnimatorState& Animator::StateOf(int layer, int state) const {
    return m_Controller->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
}

AnimatorStateInfo Animator::Info(int layer, const Playback& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimatorState& s = StateOf(layer, p.state);
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.tagHash = s.tagHash;
    // Not wrapped: in a looping state 2.5 means halfway through the third pass.
    info.normalizedTime = p.time;
    info.length = p.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? m_Parameters[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!EnsureBoundConst() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    return Info(layer, m_Layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!EnsureBoundConst() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    const LayerRuntime& L = m_Layers[static_cast<size_t>(layer)];
    return L.inTransition ? Info(layer, L.next) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerRuntime& L = m_Layers[static_cast<size_t>(layer)];
    return {L.duration > 0.0f ? std::min(L.elapsed / L.duration, 1.0f) : 1.0f, L.duration};
}

bool Animator::IsInTransition(int layer) const {
    if (!EnsureBoundConst() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return false;
    return m_Layers[static_cast<size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, int stateId) const {
    return EnsureBoundConst() && m_Controller->FindState(layer, stateId) >= 0;
}

int Animator::LayerCount() const { return EnsureBoundConst() ? static_cast<int>(m_Layers.size()) : 0; }

std::string_view Animator::LayerName(int layer) const {
    // LayerCount is 0 without a controller, so this test also keeps a null m_Controller from being
    // used.
    if (layer < 0 || layer >= LayerCount()) return {};
    return m_Controller->Layers()[static_cast<size_t>(layer)].name;
}

int Animator::LayerIndex(std::string_view name) const { return EnsureBoundConst() ? m_Controller->FindLayer(name) : -1; }

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return m_Layers[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The first layer is refused because EvaluatePose applies it at full weight in any case.
    if (layer <= 0 || layer >= LayerCount()) return;
    m_Layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- evaluation

void Animator::Evaluate() {
    // Cleared before the binding check, so an animator without a controller hands on zero motion
    // instead of the last frame's.
    m_DeltaPosition = glm::vec3(0.0f);
    m_DeltaRotation = kIdentity;
    m_HasRootMotion = false;
    if (EnsureBound()) {
        // While this is set EnsureBound does not bind, so a SetController or Rebind from a
        // behaviour leaves the layers and behaviours being walked in place.
        m_Evaluating = true;
        const Clock& clock = GetWorld().GetClock();
        const float dt = (m_UpdateMode == AnimatorUpdateMode::UnscaledTime ? clock.UnscaledDeltaTime() : clock.FrameDeltaTime()) * m_Speed;
        // A reset wins over a restart and swallows it: the layers start over without the Exit
        // calls that Restart would make.
        if (m_ResetPending) {
            ResetRuntime();
            m_ResetPending = m_RestartPending = false;
        } else if (m_RestartPending) {
            m_RestartPending = false;
            Restart();
        }
        // A parameter changed by a behaviour reaches the later layers in this frame, but its own
        // layer only in the next. A trigger set in OnStateEnter on layer 0 can thus start a
        // transition on layer 1 at once.
        for (int l = 0; l < static_cast<int>(m_Layers.size()); ++l) {
            StepLayer(l, dt);
            DispatchEvents(l);
        }
        EvaluatePose();
        WritePose();
        m_Evaluating = false;
    }
    if (!m_Overlays.empty()) ApplyOverlays();
    DeliverRootMotion();
}

void Animator::Restart() {
    for (int l = 0; l < static_cast<int>(m_Layers.size()); ++l) {
        LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
        L.eventCount = 0;
        // A layer still waiting for its Enter has told its behaviours nothing, so it owes them no
        // Exit.
        if (!L.needsEnter) {
            Push(l, Event::Exit, L.current);
            if (L.inTransition) Push(l, Event::Exit, L.next);
        }
        DispatchEvents(l);
    }
    ResetRuntime();
}

void Animator::StepLayer(int l, float dt) {
    LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
    const AnimatorLayer& def = m_Controller->Layers()[static_cast<size_t>(l)];
    L.eventCount = 0;
    // `handled` marks a playback that already has an event in this step. The end of the step sends
    // Update only to those without one, so a state just entered gets its first Update a step
    // later.
    L.current.handled = L.next.handled = false;

    // The first step does not advance the time, so the first pose shows the start position. A
    // queued CrossFade is not taken here: it is applied further down, from the default state just
    // entered.
    if (L.needsEnter) {
        L.needsEnter = false;
        int state = def.defaultState;
        float time = 0.0f;
        if (L.request.kind == Request::Play) { // played before the first evaluation: no detour through the default
            state = L.request.state;
            time = L.request.time == kKeepTime ? 0.0f : L.request.time;
            L.request.kind = Request::None;
        }
        EnterPlayback(l, L.current, state, time);
        Push(l, Event::Enter, L.current);
    } else {
        Advance(l, L.current, dt);
        if (L.inTransition) {
            Advance(l, L.next, dt);
            // A negative dt plays the states backwards but must still move the fade on, or it
            // would not reach its duration.
            L.elapsed += std::abs(dt);
            if (L.elapsed >= L.duration) {
                // Exit is recorded while L.current is still the old state. The swap then carries
                // over the new state's time and weights, and leaves the old buffers for the next
                // fade.
                Push(l, Event::Exit, L.current);
                std::swap(L.current, L.next);
                L.next.state = -1;
                L.inTransition = false;
            }
        }
    }

    // A request goes ahead of the controller's own transitions and may cut into a running fade.
    // Transitions are only looked for outside a fade, though the step that ends one may start
    // another.
    if (L.request.kind != Request::None) {
        ApplyRequest(l);
    } else if (!L.inTransition) {
        const int t = FindTransition(l);
        if (t >= 0) {
            const AnimatorTransition& tr = def.transitions[static_cast<size_t>(t)];
            // Only the transition taken uses up its triggers. Layers run in order, so a later
            // layer testing the same trigger finds it already cleared.
            for (const TransitionCondition& c : tr.conditions) {
                Parameter& p = m_Parameters[static_cast<size_t>(c.parameter)];
                if (p.type == static_cast<uint8_t>(AnimatorParameterType::Trigger)) p.b = false;
            }
            StartTransition(l, tr.to, tr.fixedDuration ? tr.duration : tr.duration * L.current.length, tr.offset, false);
        }
    }

    if (L.current.state >= 0 && !L.current.handled) Push(l, Event::Update, L.current);
    if (L.inTransition && !L.next.handled) Push(l, Event::Update, L.next);
}

void Animator::ApplyRequest(int l) {
    LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
    const Request r = L.request;
    L.request.kind = Request::None;
    if (r.kind == Request::Play) {
        if (!L.inTransition && L.current.state == r.state && r.time == kKeepTime) return; // already playing
        Push(l, Event::Exit, L.current);
        if (L.inTransition) {
            Push(l, Event::Exit, L.next);
            L.next.state = -1;
            L.inTransition = false;
        }
        EnterPlayback(l, L.current, r.state, r.time == kKeepTime ? 0.0f : r.time);
        Push(l, Event::Enter, L.current);
        return;
    }
    if (L.inTransition) {
        // Cut into a running fade: the state that shows more goes on as the source, the other one is left.
        const float w = L.duration > 0.0f ? L.elapsed / L.duration : 1.0f;
        // At 0.4 of 0.5 seconds w is 0.8, so the incoming state becomes the source and the old one
        // exits; at 0.2 seconds w is 0.4 and the incoming one is dropped. The source then counts
        // in full, as the new fade starts from 0.
        if (w > 0.5f) {
            Push(l, Event::Exit, L.current);
            std::swap(L.current, L.next);
        } else {
            Push(l, Event::Exit, L.next);
        }
        L.next.state = -1;
        L.inTransition = false;
    }
    // Worked out after the cut, because a fractional duration refers to the state that is the
    // source now.
    const float seconds = r.fixedDuration ? r.duration : r.duration * L.current.length;
    StartTransition(l, r.state, seconds, r.offset, r.fixedOffset);
}

void Animator::StartTransition(int l, int state, float seconds, float offset, bool fixedOffset) {
    LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
    // Zero, negative and NaN durations all switch within this step, with Exit before Enter.
    if (!(seconds > 0.0f)) {
        Push(l, Event::Exit, L.current);
        EnterPlayback(l, L.current, state, offset, fixedOffset);
        Push(l, Event::Enter, L.current);
        return;
    }
    // Queued first, so behaviours see the source's Update before the target's Enter. The source's
    // Exit follows when the fade ends or a request drops it.
    if (!L.current.handled) Push(l, Event::Update, L.current);
    EnterPlayback(l, L.next, state, offset, fixedOffset);
    Push(l, Event::Enter, L.next);
    L.inTransition = true;
    L.elapsed = 0.0f;
    L.duration = seconds;
}

// The first match in list order wins, any-state transitions before the state's own. One with
// neither exit time nor conditions matches at once. The self test keeps an any-state transition
// whose condition stays true from restarting its target over and over.
int Animator::FindTransition(int l) const {
    const AnimatorLayer& def = m_Controller->Layers()[static_cast<size_t>(l)];
    const Playback& p = m_Layers[static_cast<size_t>(l)].current;
    const bool loop = StateOf(l, p.state).loop;
    for (int t : def.anyStateTransitions) {
        const AnimatorTransition& tr = def.transitions[static_cast<size_t>(t)];
        if (tr.to == p.state && !tr.canTransitionToSelf) continue;
        if (tr.hasExitTime && !ExitTimeReached(p, loop, tr.exitTime)) continue;
        if (ConditionsHold(l, t)) return t;
    }
    for (int t : StateOf(l, p.state).transitions) {
        const AnimatorTransition& tr = def.transitions[static_cast<size_t>(t)];
        if (tr.hasExitTime && !ExitTimeReached(p, loop, tr.exitTime)) continue;
        if (ConditionsHold(l, t)) return t;
    }
    return -1;
}

bool Animator::ExitTimeReached(const Playback& p, bool loop, float exitTime) const {
    if (loop && exitTime < 1.0f) {
        // Below 1 the exit time comes round again on every loop: reached from that point to the loop's end,
        // and also when a long frame jumped over it into the next loop.
        if (p.time - std::floor(p.time) >= exitTime) return true;
        // The latest passing of the exit time up to now. With exit time 0.9 and a frame from 0.8
        // to 1.2 it is floor(0.3) + 0.9 = 0.9, after 0.8, so the frame jumped over it. Had the
        // frame begun at 0.95, the mark would lie before it and not count.
        const float mark = std::floor(p.time - exitTime) + exitTime;
        return mark > p.prevTime;
    }
    // From 1 upwards the exit time counts passes: 2.5 is reached halfway through the third and
    // stays reached.
    return p.time >= exitTime;
}

bool Animator::ConditionsHold(int l, int t) const {
    const AnimatorTransition& tr = m_Controller->Layers()[static_cast<size_t>(l)].transitions[static_cast<size_t>(t)];
    for (const TransitionCondition& c : tr.conditions) {
        const Parameter& p = m_Parameters[static_cast<size_t>(c.parameter)];
        // Ints are compared as floats against the threshold. Equals and NotEqual compare exactly,
        // without a tolerance.
        const float value = p.type == static_cast<uint8_t>(AnimatorParameterType::Int) ? static_cast<float>(p.i) : p.f;
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::If: holds = p.b; break;
        case ConditionMode::IfNot: holds = !p.b; break;
        case ConditionMode::Greater: holds = value > c.threshold; break;
        case ConditionMode::Less: holds = value < c.threshold; break;
        case ConditionMode::Equals: holds = value == c.threshold; break;
        case ConditionMode::NotEqual: holds = value != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// The weights come before the time because they set p.length, which turns seconds into a fraction:
// 0.5 seconds into a 2 second state is 0.25. prevTime starts equal to time, so the part skipped by
// an offset gives no root motion.
void Animator::EnterPlayback(int l, Playback& p, int state, float time, bool fixedTime) {
    p.state = state;
    p.handled = false;
    ComputeWeights(l, p);
    p.time = p.prevTime = fixedTime ? time / p.length : time;
}

void Animator::Advance(int l, Playback& p, float dt) {
    ComputeWeights(l, p); // blend parameters may have moved since the last evaluation
    const AnimatorState& s = StateOf(l, p.state);
    const float multiplier = s.speedParameter >= 0 ? m_Parameters[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    p.prevTime = p.time;
    // Time is a fraction of the state's length, so a playback keeps its place in the cycle when
    // blending changes that length. 0.1 seconds at speed 1 in a 2 second state adds 0.05. The
    // division holds because ComputeWeights leaves a length above 0.
    p.time += dt * s.speed * multiplier / p.length;
}

void Animator::ComputeWeights(int l, Playback& p) {
    const AnimatorState& s = StateOf(l, p.state);
    const size_t leaves = s.leaves.size();
    std::fill(p.weights.begin(), p.weights.begin() + static_cast<std::ptrdiff_t>(leaves), 0.0f);
    if (!s.nodes.empty()) ComputeNodeWeights(s, 0, 1.0f, p.weights.data());
    float length = 0.0f, total = 0.0f;
    for (size_t i = 0; i < leaves; ++i) {
        const float w = p.weights[i];
        if (w <= 0.0f) continue;
        // The state lasts the weighted average of its clips: a 1 second clip at 0.25 and a 2
        // second clip at 0.75 give 1.75 seconds. A time scale of 2 counts a clip at half its
        // length.
        length += w * s.leaves[i].clip->Length() / s.leaves[i].timeScale;
        total += w;
    }
    // A state without motion lasts a second, so that fractions of it still mean something.
    p.length = total > 0.0f && length > 0.0f ? length / total : 1.0f;
}

// Walks down the blend tree and multiplies the weights on the way: a clip at 0.4 inside a child at
// 0.5 ends up with 0.2. It adds to leafWeights, so ComputeWeights has to clear them first.
void Animator::ComputeNodeWeights(const AnimatorState& s, int nodeIndex, float weight, float* leafWeights) {
    const MotionNode& node = s.nodes[static_cast<size_t>(nodeIndex)];
    if (node.kind == MotionKind::Clip) {
        leafWeights[node.leaf] += weight;
        return;
    }
    // Nodes further down write their own weights while this one is still reading `w`, so the
    // scratch ranges along one path of the tree must not overlap.
    float* w = m_Scratch.data() + node.scratch;
    const size_t first = static_cast<size_t>(node.firstChild);
    const float x = m_Parameters[static_cast<size_t>(node.parameterX)].f;
    switch (node.kind) {
    case MotionKind::Blend1D: BlendWeights::Linear1D(&s.childThresholds[first], node.childCount, x, w); break;
    case MotionKind::SimpleDirectional2D:
        BlendWeights::SimpleDirectional2D(&s.childPositions[first], node.childCount,
                                          {x, m_Parameters[static_cast<size_t>(node.parameterY)].f}, w);
        break;
    case MotionKind::FreeformCartesian2D:
        BlendWeights::FreeformCartesian2D(&s.childPositions[first], node.childCount,
                                          {x, m_Parameters[static_cast<size_t>(node.parameterY)].f}, w);
        break;
    case MotionKind::Clip: break;
    }
    for (int c = 0; c < node.childCount; ++c)
        if (w[c] > 0.0f) ComputeNodeWeights(s, s.childNodes[first + static_cast<size_t>(c)], weight * w[c], leafWeights);
}

void Animator::Push(int l, Event::Kind kind, Playback& p) {
    if (p.state < 0) return;
    LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
    // Once the list is full the event is dropped, but the playback still counts as handled.
    if (L.eventCount < static_cast<int>(L.events.size())) {
        Event& e = L.events[static_cast<size_t>(L.eventCount++)];
        e.kind = kind;
        e.state = p.state;
        // Taken now, so behaviours see the state as it was at this point of the step, even if the
        // playback is swapped or entered anew before the dispatch.
        e.info = Info(l, p);
    }
    p.handled = true;
}

void Animator::DispatchEvents(int l) {
    LayerRuntime& L = m_Layers[static_cast<size_t>(l)];
    const int count = L.eventCount;
    // The layer's step is finished by now, so a behaviour that calls Play for this layer only
    // queues a request for the next evaluation.
    L.eventCount = 0;
    for (int e = 0; e < count; ++e) {
        const Event event = L.events[static_cast<size_t>(e)];
        const auto [begin, end] = m_StateBehaviours[static_cast<size_t>(l)][static_cast<size_t>(event.state)];
        for (int b = begin; b < end; ++b) {
            StateMachineBehaviour& behaviour = *m_Behaviours[static_cast<size_t>(b)];
            switch (event.kind) {
            case Event::Enter: behaviour.OnStateEnter(*this, event.info, l); break;
            case Event::Update: behaviour.OnStateUpdate(*this, event.info, l); break;
            case Event::Exit: behaviour.OnStateExit(*this, event.info, l); break;
            }
        }
    }
}

// ---------------------------------------------------------------- pose

void Animator::EvaluatePose() {
    // Each evaluation starts from the pose found at binding, so a channel that no active clip
    // covers returns there instead of keeping the last frame's value.
    std::copy(m_DefaultPosition.begin(), m_DefaultPosition.end(), m_Position.begin());
    std::copy(m_DefaultRotation.begin(), m_DefaultRotation.end(), m_Rotation.begin());
    std::copy(m_DefaultScale.begin(), m_DefaultScale.end(), m_Scale.begin());
    m_RootPosition = glm::vec3(0.0f);
    m_RootRotationSum = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    m_RootWeight = 0.0f;

    const auto& layers = m_Controller->Layers();
    for (size_t l = 0; l < layers.size(); ++l) {
        const LayerRuntime& L = m_Layers[l];
        const float layerWeight = l == 0 ? 1.0f : L.weight;
        if (layerWeight <= 0.0f) continue;
        const std::vector<int>& channels = layers[l].channels;
        // A channel number is the binding index times 3, plus 0 for position, 1 for rotation or 2
        // for scale: 7 is the rotation of binding 2. Only the sums listed for this layer are
        // cleared.
        for (int ch : channels) {
            const size_t b = static_cast<size_t>(ch / 3);
            switch (ch % 3) {
            case 0: m_SumPosition[b] = glm::vec3(0.0f); m_SumWeight[b].x = 0.0f; break;
            case 1: m_SumRotation[b] = glm::quat(0.0f, 0.0f, 0.0f, 0.0f); m_SumWeight[b].y = 0.0f; break;
            default: m_SumScale[b] = glm::vec3(0.0f); m_SumWeight[b].z = 0.0f; break;
            }
        }
        // 0.1 seconds into a 0.4 second fade gives 0.25, so the current state counts 0.75 and the
        // next 0.25. Root motion is gathered from the first layer only.
        const float fade = L.inTransition && L.duration > 0.0f ? std::clamp(L.elapsed / L.duration, 0.0f, 1.0f) : 0.0f;
        SamplePlayback(static_cast<int>(l), L.current, 1.0f - fade, l == 0);
        if (L.inTransition) SamplePlayback(static_cast<int>(l), L.next, fade, l == 0);

        // Where the layer's clips cover a channel only in part (a state without that track is fading in or
        // out), the part left keeps what lies below: the default pose for the first layer, the lower layers
        // for the others. So an empty state on an upper layer lets the layers below show through.
        for (int ch : channels) {
            const size_t b = static_cast<size_t>(ch / 3);
            const int k = ch % 3;
            const float covered = m_SumWeight[b][k];
            if (covered <= 1e-6f) continue;
            // A lone clip at weight 0.25 with position 4 sums to 1, and dividing by 0.25 gives
            // back 4. Over a lower value of 0, f = 0.25 then moves the channel to 1. The min keeps
            // weights that add up to more than 1 from overshooting.
            const float f = layerWeight * std::min(covered, 1.0f);
            if (k == 0) {
                m_Position[b] += (m_SumPosition[b] / covered - m_Position[b]) * f;
            } else if (k == 1) {
                // Normalizing replaces the division by `covered`, since scaling a quaternion does
                // not change its direction.
                const glm::quat q = glm::normalize(m_SumRotation[b]);
                m_Rotation[b] = f >= 1.0f ? q : Mathf::Slerp(m_Rotation[b], q, f);
            } else {
                m_Scale[b] += (m_SumScale[b] / covered - m_Scale[b]) * f;
            }
        }
    }

    if (m_RootWeight > 0.0f) {
        glm::quat turn = m_RootRotationSum;
        if (m_RootWeight < 1.0f) turn += kIdentity * (1.0f - m_RootWeight); // clips without root motion stand still
        m_DeltaRotation = glm::normalize(turn);
        // The position needs no filling up, as a missing share adds nothing. The step is turned
        // out of the object's frame here, before WritePose can change the node's rotation.
        m_DeltaPosition = GetNode().TransformVector(m_RootPosition);
        m_HasRootMotion = true;
    }
}

void Animator::SamplePlayback(int l, const Playback& p, float weight, bool rootMotion) {
    if (p.state < 0 || weight <= 0.0f) return;
    const AnimatorState& s = StateOf(l, p.state);
    for (size_t i = 0; i < s.leaves.size(); ++i) {
        const float w = p.weights[i] * weight;
        if (w <= 0.0f) continue;
        const MotionLeaf& leaf = s.leaves[i];
        const AnimationClip& clip = *leaf.clip;
        const float length = clip.Length();
        // All leaves are read at the same fraction, so clips of different lengths stay in step: at
        // 0.5 a 1 second clip is read at 0.5 seconds and a 2 second clip at 1. A state that does
        // not loop holds its last pose.
        const float t = s.loop ? Mathf::Repeat(p.time, 1.0f) * length : std::clamp(p.time, 0.0f, 1.0f) * length;
        const auto& tracks = clip.Tracks();
        for (size_t k = 0; k < tracks.size(); ++k) {
            const ClipTrack& track = tracks[k];
            const size_t b = static_cast<size_t>(leaf.trackBinding[k]);
            if (!track.position.empty()) {
                m_SumPosition[b] += AnimationClip::Sample(track.position, t, track.interpolation) * w;
                m_SumWeight[b].x += w;
            }
            if (!track.rotation.empty()) {
                glm::quat q = AnimationClip::Sample(track.rotation, t);
                // Summed on one hemisphere (that of the first sample) so that the average is the short way.
                const glm::quat& reference = m_SumWeight[b].y > 0.0f ? m_SumRotation[b] : m_DefaultRotation[b];
                // q and -q are the same turn, but added together they would cancel out.
                if (glm::dot(q, reference) < 0.0f) q = -q;
                m_SumRotation[b] += q * w;
                m_SumWeight[b].y += w;
            }
            if (!track.scale.empty()) {
                m_SumScale[b] += AnimationClip::Sample(track.scale, t, track.interpolation) * w;
                m_SumWeight[b].z += w;
            }
        }
        if (rootMotion && clip.HasRootMotion()) {
            glm::vec3 dp;
            glm::quat dq;
            // The times go in unwrapped: 0.9 to 1.1 in a 2 second clip is 1.8 to 2.2, from which
            // RootDelta sees that a loop ended. Wrapped, it would read as 1.8 back to 0.2, a long
            // move backwards.
            clip.RootDelta(p.prevTime * length, p.time * length, s.loop, dp, dq);
            // Brings each turn to the identity's side, to match the identity that EvaluatePose
            // adds for missing weight.
            if (dq.w < 0.0f) dq = -dq;
            m_RootPosition += dp * w;
            m_RootRotationSum += dq * w;
            m_RootWeight += w;
        }
    }
}

void Animator::WritePose() {
    for (size_t b = 0; b < m_Nodes.size(); ++b) {
        Node* node = m_Nodes[b].Get();
        if (!node) continue;
        // Only channels bound by the controller are written; the node's others are left to whoever
        // sets them.
        const uint8_t channels = m_Channels[b];
        const bool position = channels & kChannelPosition, rotation = channels & kChannelRotation;
        if (position && rotation) node->SetLocalPositionAndRotation(m_Position[b], m_Rotation[b]);
        else if (position) node->SetLocalPosition(m_Position[b]);
        else if (rotation) node->SetLocalRotation(m_Rotation[b]);
        if (channels & kChannelScale) node->SetLocalScale(m_Scale[b]);
    }
}

// ---------------------------------------------------------------- root motion

void Animator::DeliverRootMotion() {
    // A component overriding OnAnimatorMove takes root motion over; one that does not flags itself on its
    // first call and is skipped from then on.
    const auto& components = GetGameObject().Components();
    bool handled = false;
    // Goes by index and reads the size anew, since a handler may add components. Each willing
    // component is called, and one that takes over is enough to leave out the built-in motion,
    // even with m_ApplyRootMotion set.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c == this || !c->MayHandleRootMotion() || c->IsDestroyPending() || !c->IsActiveAndEnabled()) continue;
        c->OnAnimatorMove();
        if (c->MayHandleRootMotion()) handled = true;
    }
    if (!handled && m_ApplyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::ApplyBuiltinRootMotion() {
    Node& node = GetNode();
    if (m_DeltaPosition != glm::vec3(0.0f)) node.SetPosition(node.Position() + m_DeltaPosition);
    // Multiplying on the right turns the node in its own frame, whereas EvaluatePose has already
    // turned the step out of it. The comparisons leave a node without motion untouched.
    if (m_DeltaRotation != kIdentity) node.SetRotation(node.Rotation() * m_DeltaRotation);
}

// ---------------------------------------------------------------- registration

void Animator::Describe(TypeBuilder<Animator>& type) {
    // The callback requests a rebind when the field's new name differs from the bound one; without
    // it EnsureBound would go on with the old controller.
    type.Field("controller", &Animator::m_ControllerName, &Animator::ControllerFieldRead);
    type.Field("applyRootMotion", &Animator::m_ApplyRootMotion);
    type.Field("speed", &Animator::m_Speed);
    type.Field("updateMode", &Animator::m_UpdateMode);
    type.Field("keepStateOnDisable", &Animator::m_KeepStateOnDisable);
    // The cast picks the overload taking a name, as SetTrigger also exists for ids.
    type.Operation("SetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger));
    type.Operation("ResetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::ResetTrigger));
    type.Operation("Play", &Animator::PlayByName);
    type.Operation("Rebind", &Animator::Rebind);
}

PURRVALE_REGISTER(Animator) { Animator::Describe(type); }

} // namespace engine
