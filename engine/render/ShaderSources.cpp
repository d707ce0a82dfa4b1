/*
 * Holds the GLSL text for four vertex and fragment pairs: meshes, the shadow pass, particles and
 * 2D. Attribute locations are fixed in the text, so vertex buffer layouts must match these
 * numbers. The shadow pair writes the depths that the mesh pair later compares against, which ties
 * them together through the light matrix and the instance attributes. Each pair's outputs and
 * inputs must agree in name and type or the program will not link.
 */
#include "engine/render/ShaderSources.h"

namespace engine::ShaderSources {

// An attribute holds at most four components, so the instance matrix arrives as four columns.
// Normal example: with scale (2, 1, 1) the squares are (4, 1, 1), so (1, 1, 0) becomes (0.25, 1,
// 0) and, after the matrix, (0.5, 1, 0) before normalising, which is still perpendicular to the
// stretched surface. The 1e-12 floor avoids dividing by zero on an axis scaled to nothing.
// TEXTURED must be defined ahead of this text, and alike for both stages.
const char* const MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLightDirection;   // the way the light travels, world space
uniform float uShadowNormalOffset; // world units

out vec3 vWorldPosition;
out vec3 vNormal;
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
out vec3 vShadowPosition; // in the shadow map's texture space

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // For rotation times scale, the inverse transpose is the matrix itself with each axis divided by
    // its scale squared: normals stay right under scales that differ per axis, without an inverse.
    mat3 linear = mat3(model);
    vec3 scaleSquared = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]), dot(linear[2], linear[2]));
    vec3 normal = normalize(linear * (aNormal / max(scaleSquared, vec3(1e-12))));
    vWorldPosition = world.xyz;
    vNormal = normal;
#ifdef TEXTURED
    vUv = aUv;
#endif
    vColor = aColor * iColor;
    // Looking the shadow up a little off the surface keeps a face out of its own shadow wherever the
    // filter reaches into texels its slope puts nearer the light. The light's projection is
    // orthographic (w = 1), so the mapping to texture space is affine and interpolates exactly.
    vShadowPosition = (uLightViewProjection * vec4(world.xyz + normal * uShadowNormalOffset, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

// Light is ambient plus shadowed diffuse and a small highlight; ambient is outside the shadow
// factor, so shaded areas never go black on its account. uLightDirection is used as given and must
// have unit length. Back faces turn their normal round, so both sides are lit. Surfaces facing
// away skip the shadow lookup, and points outside the map count as lit. Fog example: range 20 to
// 120, distance 70 and alpha 0.8 give 0.5 * 0.8 = 0.4 of the fog colour. Neither light nor fog
// changes the alpha.
const char* const MeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
#ifdef TEXTURED
in vec2 vUv;
#endif
in vec4 vColor;
in vec3 vShadowPosition;

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;       // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uShadowStrength;  // 0 when there is no shadow map
uniform float uUnlit;
uniform vec4 uFogColor;         // alpha 0: no fog
uniform vec2 uFogRange;         // start, end distance

out vec4 fragColor;

float Shadow(vec3 normal) {
    vec3 p = vShadowPosition;
    if (uShadowStrength <= 0.0 || p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // One lookup: the comparison sampler's linear filter already blends the four nearest texels'
    // results, which softens the edge over 2 x 2 texels.
    return mix(1.0, texture(uShadowMap, p), uShadowStrength);
}

void main() {
#ifdef TEXTURED
    vec4 base = texture(uTexture, vUv) * vColor;
#else
    vec4 base = vColor;
#endif
    vec3 color = base.rgb;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 toLight = -uLightDirection;
        float diffuse = max(dot(n, toLight), 0.0);
        vec3 toEye = normalize(uCameraPosition - vWorldPosition);
        vec3 halfway = normalize(toLight + toEye);
        // The 32nd power by squaring: the software rasteriser's pow is an exp2 of a log2 per pixel.
        float highlight = max(dot(n, halfway), 0.0);
        highlight *= highlight;
        highlight *= highlight;
        highlight *= highlight;
        highlight *= highlight;
        highlight *= highlight;
        float specular = diffuse > 0.0 ? highlight * 0.15 : 0.0;
        float shadow = diffuse > 0.0 ? Shadow(n) : 1.0;
        color = base.rgb * (uAmbient + uLightColor * diffuse * shadow) + uLightColor * specular * shadow;
    }
    if (uFogColor.a > 0.0) {
        float distance = length(uCameraPosition - vWorldPosition);
        float fog = clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) * uFogColor.a;
        color = mix(color, uFogColor.rgb, fog);
    }
    fragColor = vec4(color, base.a);
}
)";

// Keeps the matrix at locations 4 to 7 as MeshVertex does, so the same instance data can feed
// both. The light matrix must be the one given to MeshVertex, or the lookup compares depths from
// different spaces.
const char* const ShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;

uniform mat4 uLightViewProjection;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The colour goes nowhere, as ShadowMap's framebuffers have no colour buffer; the depth is written
// by the rasteriser.
const char* const ShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Positions are already in world space, so there is no model matrix.
const char* const ParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// No lighting or fog is applied, and the alpha is passed on for the blend state to use.
const char* const ParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Maps pixels to clip space: on a 1280 wide screen x = 0 gives -1, 640 gives 0 and 1280 gives 1. Y
// is not flipped, so 0 is the bottom edge.
const char* const UiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aParams;

uniform vec2 uScreenSize;

out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vParams;

void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParams = aParams;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape.xy is the offset from the rectangle's centre and vShape.zw its half size; vParams.x is
// the corner radius, and vParams.y above 0.5 takes the red channel as coverage, as single-channel
// textures need. Example: half size (50, 20), radius 10, at (50, 0): q = (10, -10), d = 10 - 10 =
// 0, so alpha is halved on the edge; half a pixel further in it is full. A radius of 0.5 or less
// skips this and keeps hard edges.
const char* const UiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vParams;

uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
    vec4 texel = texture(uTexture, vUv);
    vec4 color = vParams.y > 0.5 ? vec4(1.0, 1.0, 1.0, texel.r) : texel;
    float radius = vParams.x;
    if (radius > 0.5) {
        // Distance to the rounded rectangle's edge, for a one-pixel soft border.
        vec2 q = abs(vShape.xy) - (vShape.zw - vec2(radius));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = color * vColor;
}
)";

} // namespace engine::ShaderSources
