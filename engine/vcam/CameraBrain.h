// Sits on the rendering camera's object: shows the best virtual camera, blends between cameras as they take over, and places its node.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/vcam/BlendDefinition.h"
#include "engine/vcam/CameraState.h"
#include "engine/vcam/VirtualCameraBase.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class VirtualCameraSystem;

/// A blend for one pair of cameras, named by their objects' names; CameraBrain::kAnyCamera matches any.
struct CustomBlend {
    std::string From;
    std::string To;
    BlendDefinition Blend;
};

/// `{"From": "MainCamera", "To": "**ANY CAMERA**", "Blend": {"style": "Cut"}}`.
template <>
struct FieldCodec<CustomBlend> {
    static constexpr const char* kName = "custom blend";
    static bool Read(const nlohmann::json& j, CustomBlend& out, ReadContext& ctx);
    static void Write(const CustomBlend& b, nlohmann::json& out);
};

/// The blend a brain is playing, as seen from outside.
struct CameraBlendInfo {
    /// The camera being left; null when the blend started from another blend (FromIsBlend) or the
    /// camera left has been destroyed.
    VirtualCameraBase* From = nullptr;
    VirtualCameraBase* To = nullptr;
    bool FromIsBlend = false;
    float Elapsed = 0.0f;
    float Duration = 0.0f;
    /// Weight of To in the output, the blend curve at Elapsed / Duration.
    float Weight = 0.0f;
};

/// Each frame (driven by VirtualCameraSystem, in the late phase) the brain looks at the head of the
/// camera queue. When it is not the camera shown, the blend is chosen at that moment: the custom blend
/// for the pair (exact names first, then "any" to this camera, then this camera's predecessor to
/// "any", then any to any), else DefaultBlend. A cut, or a duration of 0, switches at once; so does the
/// very first camera. Otherwise the output moves from what was shown to the new camera with weight
/// clamp01(curve(elapsed / duration)): position and field of view in a straight line, rotation along
/// the shorter arc. The blend starts at weight 0 in the frame of the switch and advances from the next.
///
/// Switching during a blend blends from that blend, which keeps the weight it showed in the frame
/// before the switch from then on (its cameras keep moving), so the picture never jumps. Switching straight back to the camera being left, with a blend at least as long as
/// the one running, takes elapsed / oldDuration × newDuration, so a half-finished blend returns in
/// half the time.
///
/// Blends and camera updates run on scaled time unless IgnoreTimeScale (then on real time), so a time
/// scale of 0 freezes them. When the queue empties, the brain keeps showing what it showed.
///
/// The result goes to the brain's own node (position and rotation) and to the field of view of the
/// Camera on the same object, when there is one (also readable as OutputFieldOfView()).
///
/// Designer fields: "DefaultBlend" (blend definition, EaseInOut over 2 s), "CustomBlends" (array of
/// custom blends), "IgnoreTimeScale" (bool, false).
class CameraBrain : public Component {
public:
    static constexpr std::string_view kAnyCamera = "**ANY CAMERA**";
    /// Interrupted blends kept before the oldest is frozen into a still picture.
    static constexpr size_t kMaxBlendDepth = 8;

    BlendDefinition DefaultBlend;
    std::vector<CustomBlend> CustomBlends;
    bool IgnoreTimeScale = false;

    /// Raised when a new camera goes live: (the new one, the one shown before or null).
    Signal<VirtualCameraBase*, VirtualCameraBase*> CameraActivated;

    CameraBrain();
    ~CameraBrain() override;

    /// The camera shown, or being blended to; null before the first one.
    VirtualCameraBase* ActiveVirtualCamera() const { return m_Active.Get(); }
    bool IsBlending() const { return !m_Layers.empty(); }
    std::optional<CameraBlendInfo> ActiveBlend() const;
    /// True when `camera` contributes to the output (alone or in a blend).
    bool IsLive(const VirtualCameraBase& camera) const;

    /// The last picture put out; meaningful once HasOutput().
    const CameraState& Output() const { return m_Output; }
    bool HasOutput() const { return m_HasOutput; }
    /// Vertical field of view, degrees, as given to the rendering camera on this object.
    float OutputFieldOfView() const { return m_Output.FieldOfView; }

    /// This frame's brain time step: scaled, or real with IgnoreTimeScale.
    float DeltaTime() const;
    /// The blend a switch from `from` (may be null) to `to` would use now.
    const BlendDefinition& LookupBlend(const VirtualCameraBase* from, const VirtualCameraBase& to) const;

    /// One brain step: advance the blend, follow the queue's head, put out the picture. The system
    /// calls it after updating the cameras.
    void UpdateBrain(VirtualCameraSystem& system);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class VirtualCameraSystem;

    // A picture source: a camera while it lives, and its last picture after.
    struct Source {
        Ref<VirtualCameraBase> camera;
        CameraState cached;
        const CameraState& Read();
    };
    struct Layer {
        Source to;
        float elapsed = 0.0f;
        float duration = 0.0f;
        BlendDefinition blend;
        float Weight() const;
    };

    void Reset();
    void Activate(VirtualCameraBase& incoming, VirtualCameraBase* outgoing);
    void CutTo(VirtualCameraBase& camera);
    void CollapseDeepest();
    CameraState Evaluate();

    VirtualCameraSystem* m_System = nullptr;
    Ref<VirtualCameraBase> m_Active;
    Ref<Camera> m_Camera;          // the rendering camera on this object, once found
    Source m_Base;                 // under every blend layer
    std::vector<Layer> m_Layers;   // deepest first; only the last one advances
    CameraState m_Output;
    bool m_HasOutput = false;
};

} // namespace engine
