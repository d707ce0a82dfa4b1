/*
 * Provides the drawing tests with their window, pixel helpers and fixture. One window is opened on
 * first use and shared by the whole run, while each test builds its own world and renderer on it.
 * A frame is drawn, read back, then presented.
 */
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawingWindow.h"
#include <SDL.h>
#include <cstdlib>

namespace render_test {

namespace {

struct Shared {
    engine::Window window;
    std::string why;
    bool ok = false;

    Shared() { ok = testing_support::OpenDrawingWindow(window, "render tests", kWidth, kHeight, why); }
};

} // namespace

engine::Window* SharedWindow(std::string& why) {
    // Built on the first call only, so a failed opening is not retried: later callers get null and
    // the same reason.
    static Shared shared;
    why = shared.why;
    if (!shared.ok) return nullptr;
    shared.window.MakeCurrent();
    return &shared.window;
}

std::filesystem::path ArtifactDir() {
    const char* dir = std::getenv("PURRVALE_RENDER_ARTIFACTS");
    std::filesystem::path path = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "purrvale-render-tests";
    std::error_code ec;
    // The error code keeps this from throwing; the path is returned even if the folder could not
    // be made.
    std::filesystem::create_directories(path, ec);
    return path;
}

glm::ivec4 Image::At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Rows are stored top first, so at height 360, y = 0 reads row 359.
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Grab(engine::Window& window, Image& out) { return window.ReadPixels(out.rgba, out.width, out.height); }

bool IsRed(const glm::ivec4& c) { return c.r > 90 && c.r > 3 * c.g && c.r > 3 * c.b; }

int ColourDistance(const glm::ivec4& a, const glm::ivec4& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

float Brightness(const glm::ivec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

void RenderTest::SetUp() {
    std::string why;
    m_Window = SharedWindow(why);
    if (!m_Window) GTEST_SKIP() << "no OpenGL context can be made here (" << why << ")";
    m_World = std::make_unique<engine::World>();
    m_Render = std::make_unique<engine::RenderSystem>(*m_World, *m_Window);
    ASSERT_TRUE(m_Render->IsReady()) << m_Render->Error();
}

void RenderTest::TearDown() {
    // The renderer was built on the world, so it goes first.
    m_Render.reset();
    m_World.reset();
    if (m_Window) m_Window->PumpEvents();
}

engine::GameObject& RenderTest::MakeObject(const std::string& name, const glm::vec3& position) {
    engine::GameObject& object = m_World->BaseScene().CreateObject(name);
    object.SetActive(false);
    object.GetNode().SetPosition(position);
    return object;
}

void RenderTest::DrawFrame(Image& image) {
    m_World->Frame(kFrame);
    // Read before Present, because a swap leaves the back buffer's contents undefined.
    ASSERT_TRUE(Grab(*m_Window, image));
    m_Window->Present();
}

} // namespace render_test
