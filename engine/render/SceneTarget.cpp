/*
 * Owns one framebuffer with a colour and a depth renderbuffer, and blits its colour to the window.
 * A frame runs Resize, then Bind, the scene's draws, and StretchToWindow. The three GL names and
 * m_Size are set and cleared together: a size is recorded only once the framebuffer is complete,
 * so Bind and StretchToWindow can use it without checking. Since the attachments are
 * renderbuffers, the picture can be blitted but not sampled by a shader.
 */
#include "engine/render/SceneTarget.h"
#include <epoxy/gl.h>

namespace engine {

SceneTarget::~SceneTarget() { Destroy(); }

// Zeroing the names makes a second call do nothing, so Resize and the destructor can both call it
// freely.
void SceneTarget::Destroy() {
    if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_Colour) glDeleteRenderbuffers(1, &m_Colour);
    if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
    m_Framebuffer = m_Colour = m_Depth = 0;
    m_Size = glm::ivec2(0);
}

bool SceneTarget::Resize(glm::ivec2 size) {
    if (size == m_Size && m_Framebuffer) return true;
    Destroy();
    // The old target is already gone here, so a zero or negative size leaves the object empty
    // rather than at its former size.
    if (size.x <= 0 || size.y <= 0) return false;
    glGenRenderbuffers(1, &m_Colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &m_Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Destroy();
        return false;
    }
    // Stored last: the early return above relies on m_Size describing a finished target.
    m_Size = size;
    return true;
}

void SceneTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Size.x, m_Size.y);
}

void SceneTarget::StretchToWindow(glm::ivec2 origin, glm::ivec2 size) const {
    // A filtered blit: on the software rasteriser it came out a few milliseconds a frame cheaper than
    // drawing the picture as a texture over the window (measured at half scale, 1280 x 720), pixel
    // for pixel the same.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Scales from the whole target to the destination rectangle, e.g. 640 x 360 to 1280 x 720. The
    // scissor test applies to blits, so a scissor rectangle left enabled would cut the picture.
    glBlitFramebuffer(0, 0, m_Size.x, m_Size.y, origin.x, origin.y, origin.x + size.x, origin.y + size.y,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(origin.x, origin.y, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    // Culling is left off as well, so 3D passes that follow must set their own state again.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

} // namespace engine
