/*
 * Keeps the component registered with the world's RenderSystem while it is enabled. New mesh or
 * texture names pass through Refresh to be resolved there, while colour and flags are read afresh
 * by each GetMaterial call. Without a RenderSystem these steps do nothing.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/RenderSystem.h"
#include <algorithm>

namespace engine {

void MeshRenderer::OnEnable() {
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Remove(*this);
}

void MeshRenderer::SetMesh(std::string name) {
    mesh = std::move(name);
    Refresh();
}

void MeshRenderer::SetTexture(std::string name) {
    texture = std::move(name);
    Refresh();
}

void MeshRenderer::Refresh() {
    // The slot starts at -1; below 0 there is nothing to resolve yet.
    if (m_RenderSlot < 0) return;
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Resolve(*this);
}

// NaN fails the comparison and becomes 0, as negatives do; 1.5 becomes 1.
void MeshRenderer::SetFade(float fade) { m_Fade = fade >= 0.0f ? std::min(fade, 1.0f) : 0.0f; }

Material MeshRenderer::GetMaterial() const {
    Material m;
    m.color = color;
    m.color.a *= m_Fade;
    m.texture = m_Texture;
    m.unlit = unlit;
    // Tested after the fade, so an opaque colour at fade 0.5 becomes transparent by itself.
    m.transparent = transparent || m.color.a < 1.0f;
    m.receiveShadows = receiveShadows;
    return m;
}

PURRVALE_REGISTER(MeshRenderer) {
    type.Field("mesh", &MeshRenderer::mesh);
    type.Field("color", &MeshRenderer::color);
    type.Field("texture", &MeshRenderer::texture);
    type.Field("castShadows", &MeshRenderer::castShadows);
    type.Field("receiveShadows", &MeshRenderer::receiveShadows);
    type.Field("unlit", &MeshRenderer::unlit);
    type.Field("transparent", &MeshRenderer::transparent);
    type.Operation("Refresh", &MeshRenderer::Refresh);
}

} // namespace engine
