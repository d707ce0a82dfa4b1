// Shared set-up of the drawing tests: one real window with a GL context, a world with a renderer, and pixel reading.
#pragma once
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kFrame = 1.0 / 60.0;

/// The window all drawing tests share, opened on first use: the X server when DISPLAY is set, else
/// Mesa's EGL offscreen driver, each tried when the other fails. Null when neither gives a GL
/// context; `why` then says what went wrong.
engine::Window* SharedWindow(std::string& why);

/// Where tests leave their screenshots: $PURRVALE_RENDER_ARTIFACTS, or a folder under the temp dir.
std::filesystem::path ArtifactDir();

/// The back buffer, with (0, 0) at the bottom left like screen points.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first, as read
    glm::ivec4 At(int x, int y) const;
    glm::ivec4 At(glm::vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
    /// Pixels inside [x0, x1) x [y0, y1) (bottom-left origin) that satisfy `test`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};
bool Grab(engine::Window& window, Image& out);

bool IsRed(const glm::ivec4& c);
/// Distance between colours, the largest channel difference.
int ColourDistance(const glm::ivec4& a, const glm::ivec4& b);
float Brightness(const glm::ivec4& c);

/// A world with a renderer on the shared window; each test gets new ones.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new object in the base scene, inactive so its components can be configured before they are
    /// enabled; call SetActive(true) when done.
    engine::GameObject& MakeObject(const std::string& name, const glm::vec3& position);
    /// Runs a frame (drawing included) and reads the picture before presenting.
    void DrawFrame(Image& image);

    engine::Window* m_Window = nullptr;
    std::unique_ptr<engine::World> m_World;
    std::unique_ptr<engine::RenderSystem> m_Render;
};

} // namespace render_test
