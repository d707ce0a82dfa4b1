// The application window: an SDL2 window with an OpenGL 3.3 core (or OpenGL ES 3.0) context, events and presenting.
#pragma once
#include "engine/platform/EventSink.h"
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title = "Purrvale";
    /// Size in window points; on high-density screens the drawable has more pixels (DrawableSize).
    int width = 1280;
    int height = 720;
    /// Fills the desktop without changing the display mode.
    bool fullscreen = false;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    /// Created without showing it (for tools); tests keep windows visible, since some drivers do not
    /// draw into a window that was never mapped.
    bool hidden = false;
    /// Multisampling of the default framebuffer; 0 turns it off.
    int msaaSamples = 0;
    /// The orientations a phone may turn the window to (SDL's list: "LandscapeLeft LandscapeRight",
    /// "Portrait", ...); empty leaves the platform's default. Desktop windows ignore it.
    std::string orientations = "LandscapeLeft LandscapeRight";
    /// Ask for OpenGL ES 3.0 instead of desktop OpenGL 3.3 core (what phones run). When the desktop
    /// context cannot be made, ES is tried anyway.
    bool preferGlEs = false;
};

/// The part of the drawable the game draws in and takes input in: pixels from the bottom left.
struct GameView {
    glm::ivec2 origin{0};
    glm::ivec2 size{0};
    friend bool operator==(const GameView&, const GameView&) = default;
};

/// One window with its GL context. Open it once; everything else assumes it is open.
///
/// A frame of the main loop reads:
///     input.BeginFrame(); window.PumpEvents(device); world.Frame(dt); window.Present();
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Starts SDL's video part, makes the window and its context and loads GL. On failure `error` is
    /// one line ("no display: set DISPLAY or run with --headless", ...), and the window stays closed.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }

    /// Delivers the pending events: the window keeps quit requests, size changes and F11 (fullscreen)
    /// to itself, then offers each event to the hooks (in the order added) and, if none kept it, to
    /// `sink`. Focus loss and size changes reach the sink as well.
    void PumpEvents(EventSink& sink);
    /// Same, with no sink: only the window and its hooks see events.
    void PumpEvents();
    /// Makes this window's context the current one (only needed with more than one window).
    void MakeCurrent();
    /// Shows what was drawn (swaps buffers; waits for the display's refresh when vsync is on).
    void Present();

    bool QuitRequested() const { return m_QuitRequested; }
    void RequestQuit() { m_QuitRequested = true; }
    void CancelQuitRequest() { m_QuitRequested = false; }

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return m_Fullscreen; }
    void ToggleFullscreen() { SetFullscreen(!m_Fullscreen); }

    /// Size in window points (what SDL reports mouse positions in).
    glm::ivec2 Size() const { return m_Size; }
    /// Size of the drawable in pixels: what the renderer draws and what screen positions are in.
    glm::ivec2 DrawableSize() const { return m_DrawableSize; }
    /// The game is laid out for shapes from 4:3 to the widest phones. A drawable narrower than 4:3 (a
    /// portrait desktop window) shows the game in the widest 4:3 strip across its middle, with bars
    /// above and below; any other drawable is used whole.
    static constexpr float kNarrowestAspect = 4.0f / 3.0f;
    static GameView GameViewFor(glm::ivec2 drawable);
    GameView View() const { return GameViewFor(m_DrawableSize); }
    /// Drawable pixels per window point, horizontally and vertically.
    glm::vec2 PixelScale() const;
    /// True when the size changed during the last PumpEvents.
    bool WasResized() const { return m_Resized; }

    bool VsyncEnabled() const { return m_Vsync; }
    /// True for an OpenGL ES context.
    bool IsGlEs() const { return m_GlEs; }
    /// The first line shaders need for this context: "#version 330 core" or "#version 300 es".
    const char* GlslVersionLine() const { return m_GlEs ? "#version 300 es" : "#version 330 core"; }
    /// "OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe ..." for logs.
    const std::string& GlDescription() const { return m_GlDescription; }

    /// Hooks see events before the sink (the debug interface, which may keep them). Not owned.
    void AddEventHook(EventSink& hook);
    void RemoveEventHook(EventSink& hook);

    /// Reads the back buffer (call after drawing, before Present): RGBA, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    /// Writes the back buffer as a PNG file (its folder is made if missing). Call after drawing and
    /// before Present. False with `error` set when it cannot.
    bool SaveScreenshot(const std::filesystem::path& path, std::string& error) const;

    SDL_Window* SdlWindow() const { return m_Window; }
    void* GlContext() const { return m_Context; }

private:
    void RefreshSizes();
    bool HandleOwnEvent(const SDL_Event& event);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_VideoStarted = false;
    bool m_QuitRequested = false;
    bool m_Fullscreen = false;
    bool m_Resized = false;
    bool m_Vsync = false;
    bool m_GlEs = false;
    glm::ivec2 m_Size{0};
    glm::ivec2 m_DrawableSize{0};
    std::string m_GlDescription;
    std::vector<EventSink*> m_Hooks;
};

} // namespace engine
