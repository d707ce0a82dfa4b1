/*
 * Keeps a base picture with a stack of blend layers over it and folds them into one camera state
 * per step. UpdateBrain either starts a switch through Activate or advances the top layer, then
 * evaluates the stack and writes the result to the node and the rendering camera. Activate picks
 * the blend with LookupBlend and either empties the stack through CutTo or pushes a layer. Until a
 * first output exists, a switch is a cut.
 */
#include "engine/vcam/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/Camera.h"
#include "engine/vcam/VirtualCameraBase.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include <nlohmann/json.hpp>

namespace engine {

// Refreshes the cached state on each read while the camera lives, so a blend follows moving
// cameras and a destroyed one goes on supplying its last state.
const CameraState& CameraBrain::Source::Read() {
    if (const VirtualCameraBase* c = camera.Get()) cached = c->State();
    return cached;
}

float CameraBrain::Layer::Weight() const {
    // Keeps the division below away from a zero duration; such a layer counts as fully in.
    if (!(duration > 0.0f)) return 1.0f;
    return blend.Evaluate(elapsed / duration);
}

// Activate collapses a full stack before it pushes, so this capacity is never outgrown and the
// layers are not reallocated.
CameraBrain::CameraBrain() { m_Layers.reserve(kMaxBlendDepth + 1); }

CameraBrain::~CameraBrain() {
    if (m_System) m_System->Unregister(*this);
}

void CameraBrain::OnEnable() {
    Reset();
    if (auto* system = GetWorld().Service<VirtualCameraSystem>()) system->Register(*this);
}

void CameraBrain::OnDisable() {
    if (m_System) m_System->Unregister(*this);
}

// Clearing m_HasOutput makes the next activation a cut, and clearing m_Active makes the queue's
// head count as new even if it was shown before.
void CameraBrain::Reset() {
    m_Active.Reset();
    m_Base = {};
    m_Layers.clear();
    m_HasOutput = false;
}

float CameraBrain::DeltaTime() const {
    const Clock& clock = GetWorld().GetClock();
    return IgnoreTimeScale ? clock.UnscaledDeltaTime() : clock.FrameDeltaTime();
}

std::optional<CameraBlendInfo> CameraBrain::ActiveBlend() const {
    if (m_Layers.empty()) return std::nullopt;
    const Layer& top = m_Layers.back();
    CameraBlendInfo info;
    // With several layers the top one starts from the mix of those below, so no single camera can
    // be named as its origin.
    info.FromIsBlend = m_Layers.size() > 1;
    info.From = info.FromIsBlend ? nullptr : m_Base.camera.Get();
    info.To = top.to.camera.Get();
    info.Elapsed = top.elapsed;
    info.Duration = top.duration;
    info.Weight = top.Weight();
    return info;
}

bool CameraBrain::IsLive(const VirtualCameraBase& camera) const {
    if (m_Base.camera.Get() == &camera) return true;
    for (const Layer& l : m_Layers)
        if (l.to.camera.Get() == &camera) return true;
    return false;
}

// The result refers into CustomBlends or to DefaultBlend, so changing the list can leave it
// dangling; Activate copies it into the layer. With no outgoing camera, only entries whose From is
// kAnyCamera can match.
const BlendDefinition& CameraBrain::LookupBlend(const VirtualCameraBase* from, const VirtualCameraBase& to) const {
    static const std::string kNoName;
    const std::string& fromName = from ? from->Name() : kNoName;
    const std::string& toName = to.Name();
    // Rank of a match: 4 exact pair, 3 any -> to, 2 from -> any, 1 any -> any.
    const BlendDefinition* best = nullptr;
    int bestRank = 0;
    for (const CustomBlend& b : CustomBlends) {
        const bool fromAny = b.From == kAnyCamera, toAny = b.To == kAnyCamera;
        const bool fromHit = !fromAny && from && b.From == fromName;
        const bool toHit = !toAny && b.To == toName;
        int rank = 0;
        if (fromHit && toHit) rank = 4;
        else if (fromAny && toHit) rank = 3;
        else if (fromHit && toAny) rank = 2;
        else if (fromAny && toAny) rank = 1;
        // Strictly greater, so among entries of equal rank the first in the list wins.
        if (rank > bestRank) {
            bestRank = rank;
            best = &b.Blend;
        }
    }
    return best ? *best : DefaultBlend;
}

void CameraBrain::CutTo(VirtualCameraBase& camera) {
    m_Layers.clear();
    m_Base.camera.Reset(&camera);
    m_Base.cached = camera.State();
}

void CameraBrain::CollapseDeepest() {
    // The oldest interrupted blend becomes a still picture, which bounds the work and the memory.
    Layer& deepest = m_Layers.front();
    // Both sources are read before the base is overwritten. The mix becomes the base's cached
    // state with no camera behind it, so the layers above still blend from the same picture: a
    // weight of 0.3 leaves a still 30% of the way to that layer's camera.
    const CameraState under = m_Base.Read();
    const CameraState picture = CameraState::Lerp(under, deepest.to.Read(), deepest.Weight());
    m_Base.camera.Reset();
    m_Base.cached = picture;
    m_Layers.erase(m_Layers.begin());
}

void CameraBrain::Activate(VirtualCameraBase& incoming, VirtualCameraBase* outgoing) {
    const BlendDefinition& blend = LookupBlend(outgoing, incoming);
    float duration = blend.Time;
    // Going back to the base camera of a lone blend shortens the return to the share already
    // covered: 0.5 s into a 2 s blend, a 4 s definition gives 0.5 / 2 × 4 = 1 s. At elapsed 0 the
    // duration becomes 0 and the switch is a cut.
    if (m_HasOutput && !blend.IsCut() && m_Layers.size() == 1 && m_Base.camera.Get() == &incoming) {
        const Layer& running = m_Layers.front();
        if (running.duration > 0.0f && running.duration <= duration)
            duration = running.elapsed / running.duration * duration;
    }
    if (!m_HasOutput || blend.IsCut() || !(duration > 0.0f)) {
        CutTo(incoming);
    } else {
        if (m_Layers.size() >= kMaxBlendDepth) CollapseDeepest();
        m_Layers.emplace_back();
        Layer& layer = m_Layers.back();
        layer.to.camera.Reset(&incoming);
        layer.to.cached = incoming.State();
        layer.elapsed = 0.0f;
        layer.duration = duration;
        layer.blend = blend;
    }
    // Set before the signal is raised, so handlers asking for ActiveVirtualCamera get the new one.
    m_Active.Reset(&incoming);
    CameraActivated.Raise(&incoming, outgoing);
}

// Folds from the base upward, each layer pulling the result so far toward its own camera. A base
// view of 40 degrees, a layer to 60 at weight 0.5 and one to 30 at 0.2 give 50, then 46.
CameraState CameraBrain::Evaluate() {
    CameraState s = m_Base.Read();
    for (Layer& l : m_Layers) s = CameraState::Lerp(s, l.to.Read(), l.Weight());
    return s;
}

void CameraBrain::UpdateBrain(VirtualCameraSystem& system) {
    VirtualCameraBase* head = system.Head();
    VirtualCameraBase* shown = m_Active.Get();
    if (head && head != shown) {
        // The interrupted blend keeps the weight it last showed, so the picture does not jump.
        Activate(*head, shown);
    } else if (!m_Layers.empty()) {
        Layer& top = m_Layers.back();
        top.elapsed += DeltaTime();
        if (top.elapsed >= top.duration) {
            // Copied before the clear, since top refers into the stack. The finished camera hides
            // everything beneath it, so interrupted layers go too.
            m_Base = top.to;
            m_Layers.clear();
        }
    }
    // Before the first camera the node is left where it is; afterwards an empty queue still
    // evaluates the stack.
    if (!m_HasOutput && !head) return;

    m_Output = Evaluate();
    m_HasOutput = true;
    GetNode().SetPositionAndRotation(m_Output.Position, m_Output.Rotation);
    Camera* camera = m_Camera.Get();
    if (!camera) {
        // Looked for until one turns up, so a camera added after the brain is found too.
        camera = GetGameObject().GetComponent<Camera>();
        m_Camera.Reset(camera);
    }
    if (camera) camera->fieldOfView = m_Output.FieldOfView;
}

PURRVALE_REGISTER(CameraBrain) {
    type.Field("DefaultBlend", &CameraBrain::DefaultBlend);
    type.Field("CustomBlends", &CameraBrain::CustomBlends);
    type.Field("IgnoreTimeScale", &CameraBrain::IgnoreTimeScale);
}

bool FieldCodec<CustomBlend>::Read(const nlohmann::json& j, CustomBlend& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a custom blend {\"From\", \"To\", \"Blend\"}, found " + codec::Describe(j));
    CustomBlend read = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok;
        if (key == "From") ok = FieldCodec<std::string>::Read(it.value(), read.From, ctx);
        else if (key == "To") ok = FieldCodec<std::string>::Read(it.value(), read.To, ctx);
        else if (key == "Blend") ok = FieldCodec<BlendDefinition>::Read(it.value(), read.Blend, ctx);
        else return ctx.Fail("unknown key \"" + key + "\" in a custom blend (keys: From, To, Blend)");
        // Prefixes nest with those of the blend reader, so a bad duration is reported under
        // "Blend: time: ".
        if (!ok) {
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(key + ": " + inner);
        }
    }
    // Tested after the loop, because a name left out keeps the target's value, which may be empty.
    if (read.From.empty() || read.To.empty())
        return ctx.Fail("a custom blend needs From and To (a camera name or \"" + std::string(CameraBrain::kAnyCamera) + "\")");
    out = std::move(read);
    return true;
}

void FieldCodec<CustomBlend>::Write(const CustomBlend& b, nlohmann::json& out) {
    out = {{"From", b.From}, {"To", b.To}, {"Blend", codec::WriteValue(b.Blend)}};
}

} // namespace engine
