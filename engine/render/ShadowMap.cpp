/*
 * Fits an orthographic box along the light around the camera and manages two depth textures that
 * share it. Fit comes first, since MayCast, Footprint and the matrix all read the view and box it
 * stores. When Fit reports a change, the static map is redrawn through BeginStaticPass and copied
 * whole; otherwise CopyStatic restores just the texels that moving casters touch. BeginOverlayPass
 * then lets those casters be drawn on top. Both maps have the same size and format, which the
 * depth copy depends on.
 */
#include "engine/render/ShadowMap.h"
#include "engine/core/Mathf.h"
#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Empty rectangles are skipped because their corners would still count: the default one at (0, 0)
// would stretch a union with [100, 120) back to 0.
ShadowMap::TexelRect ShadowMap::TexelRect::Union(const TexelRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

ShadowMap::~ShadowMap() { Destroy(); }

// Only the sampled map gets comparison and linear filtering; the static one is just a copy source.
// On failure the names made so far stay in `target` for the caller to release.
bool ShadowMap::MakeTarget(Target& target, bool sampled) const {
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_Size, m_Size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (sampled) {
        // Comparison with linear filtering gives a 2x2 filtered lookup for free.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    // With no colour attachment, both colour buffers must be off, or some GL versions call the
    // framebuffer incomplete. glDrawBuffers is used since GLES has no glDrawBuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void ShadowMap::DestroyTarget(Target& target) {
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.texture) glDeleteTextures(1, &target.texture);
    target = {};
}

bool ShadowMap::Create(int size) {
    Destroy();
    m_Size = size;
    const bool complete = MakeTarget(m_Static, false) && MakeTarget(m_Working, true);
    // Also frees the static target when only the working one failed, and puts m_Size back to 0.
    if (!complete) Destroy();
    return complete;
}

void ShadowMap::Destroy() {
    DestroyTarget(m_Static);
    DestroyTarget(m_Working);
    m_Size = 0;
}

// Example: reach 37.2 gives radius 38, cell 10 and half 43. A camera at light-space x = 23 snaps
// to 25, so the box spans -18 to 68 and holds the needed -15 to 61.
bool ShadowMap::Fit(const glm::vec3& cameraPosition, float reachRadius, const glm::vec3& lightDirection, float casterReach) {
    // Whole metres and a cell of a quarter of that: the region only changes when the camera
    // crosses into another cell. Snapping the centre to the middle of its cell moves it at most
    // half a cell from the camera, which the half-cell of margin covers.
    const float radius = std::max(std::ceil(reachRadius), 1.0f);
    const float cell = std::max(std::ceil(radius / 4.0f), 1.0f);
    const float half = radius + 0.5f * cell;

    const glm::quat lightRotation = Mathf::LookRotation(lightDirection, glm::vec3(0.0f, 1.0f, 0.0f));
    // Rotation only, with no camera translation: the grid stays fixed in the world, so a moving
    // camera crosses cells instead of dragging them along.
    const glm::mat4 view = glm::mat4_cast(glm::inverse(lightRotation));
    glm::vec3 c = glm::vec3(view * glm::vec4(cameraPosition, 1.0f));
    c = (glm::floor(c / cell) + 0.5f) * cell;
    // Only the near side is extended by casterReach, since +Z runs along the light and casters
    // stand between it and the region.
    const glm::vec3 boxMin(c.x - half, c.y - half, c.z - half - casterReach);
    const glm::vec3 boxMax(c.x + half, c.y + half, c.z + half);
    // Compared before the new values are stored. Exact comparison works because equal cells and
    // light give equal numbers; the slightest turn of the light counts as a change.
    const bool changed = view != m_View || boxMin != m_BoxMin || boxMax != m_BoxMax;
    m_View = view;
    m_BoxMin = boxMin;
    m_BoxMax = boxMax;
    m_TexelWorld = 2.0f * half / static_cast<float>(std::max(m_Size, 1));
    // Left-handed light view (+Z along the light) into GL clip space.
    const glm::mat4 projection = glm::orthoLH_NO(m_BoxMin.x, m_BoxMax.x, m_BoxMin.y, m_BoxMax.y, m_BoxMin.z, m_BoxMax.z);
    m_ViewProjection = projection * m_View;
    return changed;
}

// Tests the sphere's bounding cube in light axes, so one just off a corner may pass; that costs a
// needless draw but never loses a shadow.
bool ShadowMap::MayCast(const glm::vec3& centre, float radius) const {
    const glm::vec3 c = glm::vec3(m_View * glm::vec4(centre, 1.0f));
    return c.x + radius >= m_BoxMin.x && c.x - radius <= m_BoxMax.x && c.y + radius >= m_BoxMin.y &&
           c.y - radius <= m_BoxMax.y && c.z + radius >= m_BoxMin.z && c.z - radius <= m_BoxMax.z;
}

// Example: at 10 texels per unit, a sphere of radius 1 centred 10 units from the box's low edge
// covers 90 to 110, widened to [89, 111).
ShadowMap::TexelRect ShadowMap::Footprint(const glm::vec3& centre, float radius) const {
    const glm::vec3 c = glm::vec3(m_View * glm::vec4(centre, 1.0f));
    const glm::vec2 extent = glm::vec2(m_BoxMax - m_BoxMin);
    const glm::vec2 texels = glm::vec2(static_cast<float>(m_Size)) / glm::max(extent, glm::vec2(1e-6f));
    // A texel of margin each way: rasterisation rounds, and the polygon offset does not move texels.
    const glm::vec2 lo = glm::floor((glm::vec2(c) - radius - glm::vec2(m_BoxMin)) * texels) - 1.0f;
    const glm::vec2 hi = glm::ceil((glm::vec2(c) + radius - glm::vec2(m_BoxMin)) * texels) + 1.0f;
    const float size = static_cast<float>(m_Size);
    TexelRect r;
    // A sphere wholly off one side has both ends clamped to the same edge, which makes the
    // rectangle empty.
    r.x0 = static_cast<int>(std::clamp(lo.x, 0.0f, size));
    r.y0 = static_cast<int>(std::clamp(lo.y, 0.0f, size));
    r.x1 = static_cast<int>(std::clamp(hi.x, 0.0f, size));
    r.y1 = static_cast<int>(std::clamp(hi.y, 0.0f, size));
    return r;
}

void ShadowMap::BeginStaticPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Static.framebuffer);
    glViewport(0, 0, m_Size, m_Size);
    // glClear obeys the depth mask, so a pass that left it off would keep the old depths here.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::CopyStatic(const TexelRect& rect) const {
    if (rect.Empty()) return;
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Static.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Working.framebuffer);
    // Source and destination match texel for texel, and GL allows only GL_NEAREST for depth.
    glBlitFramebuffer(rect.x0, rect.y0, rect.x1, rect.y1, rect.x0, rect.y0, rect.x1, rect.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Expects CopyStatic to have run: the depths it left are what the moving casters are tested
// against.
void ShadowMap::BeginOverlayPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Working.framebuffer);
    glViewport(0, 0, m_Size, m_Size);
    glDepthMask(GL_TRUE);
}

} // namespace engine
