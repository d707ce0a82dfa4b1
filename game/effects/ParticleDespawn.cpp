/*
 * Schedules the effect object's removal on the first Update, using the particle duration read just
 * before the request.
 */
#include "game/effects/ParticleDespawn.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void ParticleDespawn::Update() {
    timer += GetWorld().GetClock().DeltaTime();
    // Without a particle system Durration keeps its field value, 0 by default, and that becomes
    // the delay.
    if (const auto* particles = GetGameObject().GetComponentInChildren<engine::ParticleSystem>()) Durration = particles->Duration();
    if (m_Requested) return;
    m_Requested = true;
    GetWorld().Destroy(&GetGameObject(), Durration);
}

PURRVALE_REGISTER(ParticleDespawn) {
    type.Field("timer", &ParticleDespawn::timer);
    type.Field("Durration", &ParticleDespawn::Durration);
}

} // namespace game
