/*
 * Presets the fields inherited from MeshRenderer in its constructor and registers the type with
 * MeshRenderer as its reflection base.
 */
#include "engine/render/SpriteRenderer.h"
#include "engine/core/reflect/Registry.h"

namespace engine {

SpriteRenderer::SpriteRenderer() {
    mesh = "Quad";
    unlit = true;
    transparent = true;
    castShadows = false;
    receiveShadows = false;
}

PURRVALE_REGISTER(SpriteRenderer) { type.Base<MeshRenderer>(); }

} // namespace engine
