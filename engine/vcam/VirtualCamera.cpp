/*
 * Builds one camera's shot per update: the position settles first, the rotation is aimed from that
 * new position, and noise goes on last, onto the CameraState alone. m_Position and m_Rotation
 * carry the unshaken result to the next update, so damping starts where the last one ended and the
 * shake never feeds back into it.
 */
#include "engine/vcam/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void VirtualCamera::ComputeState(float deltaTime, bool snap, CameraState& state) {
    Node& node = GetNode();
    const Node* follow = Follow.Get();
    const Node* lookAt = LookAt.Get();

    if (follow) {
        const glm::quat frame = Binding == CameraBinding::WorldSpace ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                                                      : Mathf::Euler(0.0f, HeadingOf(*follow), 0.0f);
        const glm::vec3 wanted = follow->Position() + frame * FollowOffset;
        // At PositionDamping 1 and a step of 1/60 s the factor is about 0.074, so a gap of 2 m
        // shrinks by about 0.15 m.
        m_Position = snap ? wanted : m_Position + (wanted - m_Position) * DampFactor(PositionDamping, deltaTime);
    } else {
        m_Position = node.Position();
    }

    if (lookAt) {
        const glm::vec3 toAim = lookAt->Position() + LookAtOffset - m_Position;
        // Standing on the aim point gives no direction: keep the last one.
        if (glm::dot(toAim, toAim) > 1e-10f) {
            const glm::quat wanted = Mathf::LookRotation(toAim);
            m_Rotation = snap ? wanted : Mathf::Slerp(m_Rotation, wanted, DampFactor(AimDamping, deltaTime));
        } else if (snap) {
            m_Rotation = node.Rotation();
        }
    } else {
        m_Rotation = node.Rotation();
    }

    // Only the parts a target drives are written, so without LookAt, for instance, the node's
    // rotation is left to whatever else turns it.
    if (follow && lookAt) node.SetPositionAndRotation(m_Position, m_Rotation);
    else if (follow) node.SetPosition(m_Position);
    else if (lookAt) node.SetRotation(m_Rotation);

    state.Position = m_Position;
    state.Rotation = m_Rotation;
    state.FieldOfView = FieldOfView;
    Noise.Advance(deltaTime);
    glm::vec3 shake, turn;
    Noise.Sample(shake, turn);
    PerlinNoise::Apply(state, shake, turn);
}

PURRVALE_REGISTER(VirtualCamera) {
    type.Base<VirtualCameraBase>();
    type.Field("FollowOffset", &VirtualCamera::FollowOffset);
    type.Field("Binding", &VirtualCamera::Binding);
    type.Field("PositionDamping", &VirtualCamera::PositionDamping);
    type.Field("LookAtOffset", &VirtualCamera::LookAtOffset);
    type.Field("AimDamping", &VirtualCamera::AimDamping);
    type.Field("Noise", &VirtualCamera::Noise);
}

} // namespace engine
