// An offscreen colour and depth target the 3D scene is drawn into at a lower resolution, then scaled up to the window.
#pragma once
#include <glm/glm.hpp>

namespace engine {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    /// Makes the target `size` pixels, keeping it when it already is; false when GL cannot.
    bool Resize(glm::ivec2 size);
    void Destroy();

    /// Binds it for drawing and sets the viewport to all of it.
    void Bind() const;
    /// Stretches the colour (filtered) over the `size` pixels at `origin` of the window's
    /// framebuffer and leaves that bound, with depth testing and blending off.
    void StretchToWindow(glm::ivec2 origin, glm::ivec2 size) const;
    glm::ivec2 Size() const { return m_Size; }

private:
    unsigned m_Framebuffer = 0;
    unsigned m_Colour = 0;
    unsigned m_Depth = 0;
    glm::ivec2 m_Size{0};
};

} // namespace engine
