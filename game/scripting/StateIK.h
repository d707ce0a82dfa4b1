// The hand targets and finger poses that belong to an action, switched on and off together.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class BipedIK;
class FingerPoser;
class Node;
} // namespace engine

namespace game {

/// `SetIk(true)` gives each set hand its target and raises the effector weights it drives (position
/// with `EffectPostion`, rotation with `EffectRotation`) to 1, and puts each set finger matcher on its
/// reference hand and enables it; `SetIk(false)` drops those weights to 0 and releases the matchers
/// (targets stay assigned). With `HandleFromActionTrigger` false, enabling and disabling this
/// component switch it instead of an action.
///
/// Designer fields: "HandleFromActionTrigger" (true), "Body" (needed when a hand is set),
/// "EffectPostion" (true), "EffectRotation" (false), "RightHand", "LeftHand", "RightHandPoser",
/// "LeftHandPoser", "RightHandPoseTransfrom", "LeftHandPoseTransForm" (all optional).
class StateIK : public engine::Component {
public:
    bool HandleFromActionTrigger = true;
    engine::Ref<engine::BipedIK> Body;
    bool EffectPostion = true;
    bool EffectRotation = false;
    engine::Ref<engine::Node> RightHand;
    engine::Ref<engine::Node> LeftHand;
    engine::Ref<engine::FingerPoser> RightHandPoser;
    engine::Ref<engine::FingerPoser> LeftHandPoser;
    engine::Ref<engine::Node> RightHandPoseTransfrom;
    engine::Ref<engine::Node> LeftHandPoseTransForm;

    void SetIk(bool status);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
