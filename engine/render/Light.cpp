/*
 * Lists a light with the world's RenderSystem while it is enabled, and registers its editable
 * fields by name.
 */
#include "engine/render/Light.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() {
    // A world without a RenderSystem is allowed: the lookup gives null and the light stays
    // unlisted, here and in OnDisable alike.
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Add(*this);
}

void Light::OnDisable() {
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Remove(*this);
}

PURRVALE_REGISTER(Light) {
    type.Field("type", &Light::type);
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("shadows", &Light::shadows);
    type.Field("shadowStrength", &Light::shadowStrength);
    type.Field("shadowBias", &Light::shadowBias);
    type.Field("shadowNormalBias", &Light::shadowNormalBias);
    type.Field("shadowDistance", &Light::shadowDistance);
}

} // namespace engine
