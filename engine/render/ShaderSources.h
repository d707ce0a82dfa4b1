// The renderer's GLSL sources, without their version line (ShaderProgram adds the context's). They keep to
// what both GLSL 3.30 core and GLSL ES 3.00 accept.
#pragma once

namespace engine::ShaderSources {

/// Lit or unlit meshes, instanced: per-instance model matrix and colour. Built twice: with TEXTURED
/// defined for meshes with a texture, without it for the rest (no texture coordinates, no lookup).
extern const char* const MeshVertex;
extern const char* const MeshFragment;
/// Depth only, for the shadow map.
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
/// Camera-facing particle quads, built on the CPU in world space.
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
/// Screen-space 2D: rectangles with rounded corners, images, text.
extern const char* const UiVertex;
extern const char* const UiFragment;

} // namespace engine::ShaderSources
