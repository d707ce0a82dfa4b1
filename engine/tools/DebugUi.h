// The developer inspector (Dear ImGui): F1 shows the scene tree with each component's fields, the game state and the log.
#pragma once
#include "engine/core/System.h"
#include "engine/platform/EventSink.h"
#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Window;
class World;

/// Made after the RenderSystem (so it draws over the game): `DebugUi debug(world, window);`. It
/// hooks the window's events (keeping mouse and keys while a debug window wants them) and the
/// world's drawing step. Hidden, it costs nothing per frame.
///
/// Tools add windows with AddHook; hooks run between BeginUiFrame and EndUiFrame, inside which any
/// ImGui call may be made.
class DebugUi : public System, public EventSink {
public:
    DebugUi(World& world, Window& window);
    ~DebugUi() override;
    DebugUi(const DebugUi&) = delete;
    DebugUi& operator=(const DebugUi&) = delete;

    /// False when ImGui could not start on this context (the reason is in the log).
    bool IsReady() const { return m_Ready; }
    bool Visible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    void ToggleVisible() { m_Visible = !m_Visible; }

    using Hook = std::function<void(World&)>;
    /// Returns an id for RemoveHook.
    int AddHook(Hook hook);
    void RemoveHook(int id);

    /// Starts an ImGui frame; EndUiFrame draws it into the current framebuffer. Render calls both
    /// when visible; call them yourself only to draw outside the world's frame.
    void BeginUiFrame();
    void EndUiFrame();

    bool OnEvent(const SDL_Event& event) override;
    void Render(World& world) override;

private:
    void DrawSceneWindow();
    void DrawObject(GameObject& object);
    void DrawLogWindow();
    void DrawStateWindow(World& world);

    World& m_World;
    Window& m_Window;
    bool m_Ready = false;
    bool m_Visible = false;
    bool m_InFrame = false;
    bool m_FollowLog = true;
    void* m_Context = nullptr; // ImGuiContext
    struct Entry {
        int id;
        Hook hook;
    };
    std::vector<Entry> m_Hooks;
    int m_NextHookId = 1;
    std::string m_Scratch;
};

} // namespace engine
