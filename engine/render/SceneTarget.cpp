#include "engine/render/SceneTarget.h"
#include "engine/render/ShaderSources.h"
#include <epoxy/gl.h>

namespace engine {

SceneTarget::~SceneTarget() {
    Destroy();
    if (m_EmptyVao) glDeleteVertexArrays(1, &m_EmptyVao);
}

bool SceneTarget::Init(const char* versionLine, std::string& error) {
    if (!m_Program.Build("stretch", versionLine, ShaderSources::StretchVertex, ShaderSources::StretchFragment, error))
        return false;
    m_Program.SetSampler("uPicture", 0);
    glGenVertexArrays(1, &m_EmptyVao);
    return true;
}

void SceneTarget::Destroy() {
    if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_Colour) glDeleteTextures(1, &m_Colour);
    if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
    m_Framebuffer = m_Colour = m_Depth = 0;
    m_Size = glm::ivec2(0);
}

bool SceneTarget::Resize(glm::ivec2 size) {
    if (size == m_Size && m_Framebuffer) return true;
    Destroy();
    if (size.x <= 0 || size.y <= 0) return false;
    if (!m_Program.IsBuilt()) return false;
    // The picture is a texture drawn over the window by a triangle of our own: the software
    // rasteriser took clearly longer over a scaled framebuffer blit than over this one triangle.
    glGenTextures(1, &m_Colour);
    glBindTexture(GL_TEXTURE_2D, m_Colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &m_Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Destroy();
        return false;
    }
    m_Size = size;
    return true;
}

void SceneTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Size.x, m_Size.y);
}

void SceneTarget::StretchToWindow(glm::ivec2 origin, glm::ivec2 size) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(origin.x, origin.y, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m_Program.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Colour);
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

} // namespace engine
