/*
 * Switches an action's hand targets, effector weights and finger posers on or off through a single
 * call, SetIk. The registered operation works whatever HandleFromActionTrigger says; the flag only
 * decides whether enabling and disabling the component make the call too. Hands go through Body
 * and posers do not, so a missing Body skips the hands while the fingers still switch.
 */
#include "game/scripting/StateIK.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/FingerPoser.h"

namespace game {

void StateIK::SetIk(bool status) {
    const float x = status ? 1.0f : 0.0f;
    engine::BipedIK* body = Body.Get();
    auto hand = [&](engine::Node* target, engine::HandEffector& (engine::BipedIK::*effector)(), const char* which) {
        if (!target) return;
        // Tested after the target, so a setup with only posers needs no Body and logs nothing.
        if (!body) {
            engine::Log::Error(std::string("StateIK: ") + which + " is set but Body (the BipedIK) is not; that hand is skipped", this);
            return;
        }
        engine::HandEffector& e = (body->*effector)();
        e.target.Reset(target);
        // A weight whose flag is off is not written at all, so it keeps its earlier value on both
        // calls.
        if (EffectPostion) e.positionWeight = x;
        if (EffectRotation) e.rotationWeight = x;
    };
    hand(LeftHand.Get(), &engine::BipedIK::LeftHandEffector, "LeftHand");
    hand(RightHand.Get(), &engine::BipedIK::RightHandEffector, "RightHand");
    auto poser = [status](engine::FingerPoser* p, engine::Node* reference) {
        if (!p) return;
        // With status true and no reference node, the poser is enabled with a null pose root.
        p->SetPoseRoot(status ? reference : nullptr);
        p->SetEnabled(status);
    };
    poser(RightHandPoser.Get(), RightHandPoseTransfrom.Get());
    poser(LeftHandPoser.Get(), LeftHandPoseTransForm.Get());
}

void StateIK::OnEnable() {
    if (!HandleFromActionTrigger) SetIk(true);
}

void StateIK::OnDisable() {
    if (!HandleFromActionTrigger) SetIk(false);
}

PURRVALE_REGISTER(StateIK) {
    type.Field("HandleFromActionTrigger", &StateIK::HandleFromActionTrigger);
    type.Field("Body", &StateIK::Body);
    type.Field("EffectPostion", &StateIK::EffectPostion);
    type.Field("EffectRotation", &StateIK::EffectRotation);
    type.Field("RightHand", &StateIK::RightHand);
    type.Field("LeftHand", &StateIK::LeftHand);
    type.Field("RightHandPoser", &StateIK::RightHandPoser);
    type.Field("LeftHandPoser", &StateIK::LeftHandPoser);
    type.Field("RightHandPoseTransfrom", &StateIK::RightHandPoseTransfrom);
    type.Field("LeftHandPoseTransForm", &StateIK::LeftHandPoseTransForm);
    type.Operation("SetIk", &StateIK::SetIk);
}

} // namespace game
