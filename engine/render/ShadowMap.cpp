#include "engine/render/ShadowMap.h"
#include "engine/core/Mathf.h"
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowMap::~ShadowMap() { Destroy(); }

bool ShadowMap::Create(int size) {
    Destroy();
    m_Size = size;
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Comparison with linear filtering gives a 2x2 filtered lookup for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_Texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) Destroy();
    return complete;
}

void ShadowMap::Destroy() {
    if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_Texture) glDeleteTextures(1, &m_Texture);
    m_Framebuffer = m_Texture = 0;
    m_Size = 0;
}

void ShadowMap::Fit(const glm::vec3& cameraPosition, const glm::quat& cameraRotation, float verticalFovRadians,
                    float aspect, float nearPlane, float distance, const glm::vec3& lightDirection, float casterReach) {
    // The bounding sphere of the frustum slice [near, distance], from its corners.
    const float tanHalf = std::tan(verticalFovRadians * 0.5f);
    glm::vec3 corners[8];
    glm::vec3 centre(0.0f);
    for (int i = 0; i < 8; ++i) {
        const float d = (i & 4) ? distance : nearPlane;
        const glm::vec3 view((i & 1 ? 1.0f : -1.0f) * tanHalf * aspect * d, (i & 2 ? 1.0f : -1.0f) * tanHalf * d, d);
        corners[i] = cameraPosition + cameraRotation * view;
        centre += corners[i];
    }
    centre /= 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Whole units: a radius that changes a little every frame would make edges crawl.
    radius = std::ceil(radius);

    const glm::quat lightRotation = Mathf::LookRotation(lightDirection, glm::vec3(0.0f, 1.0f, 0.0f));
    m_View = glm::mat4_cast(glm::inverse(lightRotation));
    glm::vec3 c = glm::vec3(m_View * glm::vec4(centre, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(std::max(m_Size, 1));
    m_TexelWorld = texel;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    m_BoxMin = glm::vec3(c.x - radius, c.y - radius, c.z - radius - casterReach);
    m_BoxMax = glm::vec3(c.x + radius, c.y + radius, c.z + radius);
    // Left-handed light view (+Z along the light) into GL clip space.
    const glm::mat4 projection = glm::orthoLH_NO(m_BoxMin.x, m_BoxMax.x, m_BoxMin.y, m_BoxMax.y, m_BoxMin.z, m_BoxMax.z);
    m_ViewProjection = projection * m_View;
}

bool ShadowMap::MayCast(const glm::vec3& centre, float radius) const {
    const glm::vec3 c = glm::vec3(m_View * glm::vec4(centre, 1.0f));
    return c.x + radius >= m_BoxMin.x && c.x - radius <= m_BoxMax.x && c.y + radius >= m_BoxMin.y &&
           c.y - radius <= m_BoxMax.y && c.z + radius >= m_BoxMin.z && c.z - radius <= m_BoxMax.z;
}

void ShadowMap::BeginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Size, m_Size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

} // namespace engine
