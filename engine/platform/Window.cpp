/*
 * Owns the SDL window and its OpenGL context, distributes events, and reads frames back as images.
 * Open starts SDL video, makes window and context together and records the sizes; a failure once
 * video has started goes through Close, which undoes whatever exists so far. PumpEvents lets the
 * window act on quit, F11 and size changes first, then offers each remaining event to the hooks
 * and finally to the sink. RefreshSizes keeps the cached window and drawable sizes current for
 * PixelScale and ReadPixels.
 */
#include "engine/platform/Window.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>
#include <system_error>

namespace engine {

namespace {

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The drivers that draw without a display server.
bool DriverNeedsNoDisplay(const char* driver) {
    // The comparison ignores case, so "kmsdrm" matches too; null means no driver was requested.
    return driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "KMSDRM") == 0);
}

std::string NoDisplayMessage() { return "no display: set DISPLAY or run with --headless"; }

void SetContextAttributes(bool es, int msaa) {
    // Clears what an earlier attempt asked for, so the desktop attempt's forward-compatible flag
    // does not carry over into an ES one.
    SDL_GL_ResetAttributes();
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    if (msaa > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa);
    }
}

} // namespace

Window::Window() = default;

Window::~Window() { Close(); }

bool Window::Open(const WindowSettings& settings, std::string& error) {
    if (IsOpen()) {
        error = "the window is open already";
        return false;
    }
    // Both kinds of input arrive anyway; synthesised copies would count every press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, settings.highDpi ? "0" : "1");
    // Read when the window is made: a phone then keeps the game in the orientations named.
    if (!settings.orientations.empty()) SDL_SetHint(SDL_HINT_ORIENTATIONS, settings.orientations.c_str());

    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool haveDisplay = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
    if (!haveDisplay && !DriverNeedsNoDisplay(requested)) {
        error = NoDisplayMessage();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = haveDisplay ? "cannot start video: " + std::string(SDL_GetError()) : NoDisplayMessage();
        return false;
    }
    // Set before the checks below, so that Close also ends the subsystem when one of them fails.
    m_VideoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy driver starts without an error but offers no OpenGL, so it is refused here with a
    // clearer message.
    if (driver && SDL_strcasecmp(driver, "dummy") == 0) {
        error = haveDisplay ? "cannot draw with the \"dummy\" video driver (unset SDL_VIDEODRIVER)" : NoDisplayMessage();
        Close();
        return false;
    }

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // Desktop core first unless ES is wanted; the other kind is the fallback.
    const bool order[2] = {settings.preferGlEs, !settings.preferGlEs};
    std::string lastError;
    // Without preferGlEs the order is {false, true}: desktop 3.3 core, then ES 3.0. With it, the
    // reverse.
    for (bool es : order) {
        SetContextAttributes(es, settings.msaaSamples);
        // SDL applies the attributes when it makes the window, so each attempt needs a new window
        // and not just a new context.
        m_Window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, settings.width), std::max(1, settings.height), flags);
        if (!m_Window) {
            lastError = SDL_GetError();
            continue;
        }
        m_Context = SDL_GL_CreateContext(m_Window);
        if (m_Context) {
            m_GlEs = es;
            break;
        }
        // Read before the window is destroyed, so a later SDL call cannot replace the message.
        lastError = SDL_GetError();
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (!m_Context) {
        error = "cannot make an OpenGL 3.3 or OpenGL ES 3.0 context: " + lastError;
        Close();
        return false;
    }
    // epoxy asks the current context for its version, so this has to come first.
    SDL_GL_MakeCurrent(m_Window, m_Context);
    const int glVersion = epoxy_gl_version();
    // epoxy packs the version as major * 10 + minor: 3.3 is 33, and 21 would be reported as "2.1".
    if (glVersion < 30) {
        error = "the OpenGL context is too old (version " + std::to_string(glVersion / 10) + "." +
                std::to_string(glVersion % 10) + ")";
        Close();
        return false;
    }

    // Ends up true only if SDL accepted one of the two intervals, not merely because vsync was
    // asked for.
    m_Vsync = false;
    if (settings.vsync) {
        // Adaptive first: a late frame tears rather than waiting a whole refresh.
        m_Vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    m_Fullscreen = settings.fullscreen;
    m_QuitRequested = false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // ES contexts name themselves in the version ("OpenGL ES 3.2 Mesa ..."); desktop ones do not.
    const std::string versionText = version ? version : "?";
    // rfind at position 0 is a starts-with test: "3.3 X" becomes "OpenGL 3.3 X", while text that
    // already begins with "OpenGL" gets no second prefix.
    m_GlDescription = (versionText.rfind("OpenGL", 0) == 0 ? "" : "OpenGL ") + versionText + " / " + (renderer ? renderer : "?");
    RefreshSizes();
    // RefreshSizes has just flagged the change from zero to the first size, which is not a resize.
    m_Resized = false;
    return true;
}

// Each step tests its own member, so this works after a partial Open and when called twice. The
// order matters: context, then window, then the subsystem both depend on. Event hooks stay
// registered.
void Window::Close() {
    if (m_Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    m_Context = nullptr;
    if (m_Window) SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    if (m_VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_VideoStarted = false;
    m_Size = m_DrawableSize = glm::ivec2(0);
}

void Window::RefreshSizes() {
    if (!m_Window) return;
    glm::ivec2 size, drawable;
    SDL_GetWindowSize(m_Window, &size.x, &size.y);
    SDL_GL_GetDrawableSize(m_Window, &drawable.x, &drawable.y);
    // Both sizes are compared, since a change of pixel density can alter the drawable while the
    // window's size in points stays the same.
    if (size != m_Size || drawable != m_DrawableSize) m_Resized = true;
    m_Size = size;
    m_DrawableSize = drawable;
}

// Returns the whole drawable unless it is narrower than kNarrowestAspect; then the height is cut
// to fit and the view centred. If that limit were 0.5, a 400x1000 drawable would give height 400 /
// 0.5 = 800 and origin (0, 100).
GameView Window::GameViewFor(glm::ivec2 drawable) {
    const glm::ivec2 size(std::max(drawable.x, 0), std::max(drawable.y, 0));
    if (size.x <= 0 || size.y <= 0 || float(size.x) >= kNarrowestAspect * float(size.y)) return {{0, 0}, size};
    const int height = std::max(1, static_cast<int>(std::floor(float(size.x) / kNarrowestAspect)));
    return {{0, (size.y - height) / 2}, {size.x, height}};
}

glm::vec2 Window::PixelScale() const {
    // A closed or minimised window may have no size; a scale of 1 avoids dividing by zero.
    if (m_Size.x <= 0 || m_Size.y <= 0) return glm::vec2(1.0f);
    return glm::vec2(m_DrawableSize) / glm::vec2(m_Size);
}

void Window::SetFullscreen(bool fullscreen) {
    if (!m_Window) return;
    if (SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
        // m_Fullscreen keeps its old value, so it still matches the window after a failed switch.
        return;
    }
    m_Fullscreen = fullscreen;
    RefreshSizes();
}

bool Window::HandleOwnEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        m_QuitRequested = true;
        return true;
    case SDL_KEYDOWN:
        // The repeat check keeps a held F11 from switching back and forth.
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat) {
            ToggleFullscreen();
            return true;
        }
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
            RefreshSizes();
        return false; // the sink hears of it too
    default:
        return false;
    }
}

void Window::PumpEvents(EventSink& sink) {
    // Cleared first, so right after the pump the flag tells only of this batch of events.
    m_Resized = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (HandleOwnEvent(event)) continue;
        bool kept = false;
        // Hooks are asked in the order they were added, and the first to take the event ends the
        // search. A hook must not add or remove hooks from OnEvent, as that would change the list
        // during this loop.
        for (EventSink* hook : m_Hooks) {
            if (hook->OnEvent(event)) {
                kept = true;
                break;
            }
        }
        if (!kept) sink.OnEvent(event);
    }
}

void Window::PumpEvents() {
    struct NoSink final : EventSink {
        bool OnEvent(const SDL_Event&) override { return false; }
    } none;
    // Even without a sink the queue is drained, and the window's own handling and the hooks still
    // run.
    PumpEvents(none);
}

void Window::MakeCurrent() {
    if (m_Window && m_Context) SDL_GL_MakeCurrent(m_Window, static_cast<SDL_GLContext>(m_Context));
}

void Window::Present() {
    if (m_Window) SDL_GL_SwapWindow(m_Window);
}

// Only the address is kept, so a hook must be removed before it is destroyed. Adding one twice has
// no effect, which keeps it from seeing an event twice.
void Window::AddEventHook(EventSink& hook) {
    if (std::find(m_Hooks.begin(), m_Hooks.end(), &hook) == m_Hooks.end()) m_Hooks.push_back(&hook);
}

void Window::RemoveEventHook(EventSink& hook) { std::erase(m_Hooks, &hook); }

bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!m_Context) return false;
    width = m_DrawableSize.x;
    height = m_DrawableSize.y;
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer's content is undefined after a swap, so read the frame before Present.
    glReadBuffer(GL_BACK);
    // An alignment of 8 left by other code would pad rows of odd width beyond the width * 4 bytes
    // reserved for them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one; images start at the top.
    std::vector<uint8_t> swap(row);
    // Swaps each row with its mirror: with height 5, rows 0 and 4 and rows 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    return true;
}

bool Window::SaveScreenshot(const std::filesystem::path& path, std::string& error) const {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!ReadPixels(pixels, width, height)) {
        error = "cannot read the framebuffer (is the window open?)";
        return false;
    }
    // The window's alpha says nothing useful; a screenshot is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::error_code ec;
    // The error code is not examined; if the folder could not be made, the write below fails and
    // reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4)) {
        error = "cannot write \"" + path.string() + "\"";
        return false;
    }
    return true;
}

} // namespace engine
