// The ImGui backends for SDL2 and OpenGL 3 come prebuilt with libimgui-dev (linked through pkg-config
// imgui). Their sources cannot be compiled in place: they include their headers by a name the package's
// include path does not reach. The prebuilt renderer is desktop-GL only, so an ES context gets no debug
// interface (a warning says so).
#include "engine/tools/DebugUi.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/platform/Window.h"
#include <SDL.h>
#include <algorithm>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
ImGuiContext* AsContext(void* p) { return static_cast<ImGuiContext*>(p); }
} // namespace

// Makes the ImGui context only for an open desktop-GL window. The event hook and the system are
// joined in every case, so the destructor can remove both without asking how the start went.
DebugUi::DebugUi(World& world, Window& window) : m_World(world), m_Window(window) {
    if (!window.IsOpen()) {
        Log::Warning("debug interface: no window");
    } else if (window.IsGlEs()) {
        Log::Warning("debug interface: not available on an OpenGL ES context");
    } else {
        // The current context is global to ImGui; it is put back if the start below fails.
        ImGuiContext* previous = ImGui::GetCurrentContext();
        m_Context = ImGui::CreateContext();
        ImGui::SetCurrentContext(AsContext(m_Context));
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // no imgui.ini dropped wherever the game was started
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ImGui::StyleColorsDark();
        m_Ready = ImGui_ImplSDL2_InitForOpenGL(window.SdlWindow(), window.GlContext()) &&
                  ImGui_ImplOpenGL3_Init(window.GlslVersionLine());
        if (!m_Ready) {
            Log::Warning("debug interface: ImGui could not start on this window");
            ImGui::DestroyContext(AsContext(m_Context));
            // Null tells the destructor that there is nothing to shut down.
            m_Context = nullptr;
            ImGui::SetCurrentContext(previous);
        }
    }
    window.AddEventHook(*this);
    world.AddSystem(*this);
}

// Both backends need their context current and must be shut down before it is destroyed. The
// renderer frees GL objects, so this has to run while the window's GL context still exists.
DebugUi::~DebugUi() {
    m_World.RemoveSystem(*this);
    m_Window.RemoveEventHook(*this);
    if (m_Context) {
        ImGui::SetCurrentContext(AsContext(m_Context));
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(AsContext(m_Context));
    }
}

// Hands out a running id instead of an index, so it stays valid when other hooks are removed.
int DebugUi::AddHook(Hook hook) {
    m_Hooks.push_back({m_NextHookId, std::move(hook)});
    return m_NextHookId++;
}

void DebugUi::RemoveHook(int id) {
    std::erase_if(m_Hooks, [id](const Entry& e) { return e.id == id; });
}

// Returns true when the interface claims the event. F1 works even while hidden; testing `repeat`
// keeps a held key from toggling over and over.
bool DebugUi::OnEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F1 && !event.key.repeat) {
        ToggleVisible();
        return true;
    }
    // The release is claimed like the press, so nobody else gets a key-up without its key-down.
    if (event.type == SDL_KEYUP && event.key.keysym.scancode == SDL_SCANCODE_F1) return true;
    if (!m_Ready || !m_Visible) return false;
    ImGui::SetCurrentContext(AsContext(m_Context));
    // ImGui gets the event first, then its capture flags decide whether it is claimed: a click
    // over a panel is, one over the bare scene is not. ImGui updates these flags in NewFrame, so
    // they reflect the latest frame.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

// The backends go before ImGui::NewFrame because they supply the display size, time and input it
// works with. m_InFrame makes a second call before EndUiFrame do nothing.
void DebugUi::BeginUiFrame() {
    if (!m_Ready || m_InFrame) return;
    ImGui::SetCurrentContext(AsContext(m_Context));
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    m_InFrame = true;
}

// Does nothing without an open frame. ImGui::Render must come first, since it completes the draw
// data that the backend then draws.
void DebugUi::EndUiFrame() {
    if (!m_InFrame) return;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    m_InFrame = false;
}

// The toggle stands before the visibility test; behind it, a hidden interface could not be brought
// back from here.
void DebugUi::Render(World& world) {
    // The window's own F1 is taken before the input state sees it; an input script's F1 arrives here.
    if (const Input* input = world.Service<Input>(); input && input->GetKeyDown(KeyCode::F1)) ToggleVisible();
    if (!m_Ready || !m_Visible) return;
    BeginUiFrame();
    DrawSceneWindow();
    DrawLogWindow();
    DrawStateWindow(world);
    // Hooks run inside the open ImGui frame, in the order they were added, and only while the
    // interface is visible.
    for (size_t i = 0; i < m_Hooks.size(); ++i) m_Hooks[i].hook(world);
    EndUiFrame();
}

void DebugUi::DrawSceneWindow() {
    // Laid out for the screen at hand: the tree on the left above the log.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // DrawLogWindow uses the same formula, so change both together. At a height of 1080 the log
    // takes 220 and this window 1080 - 220 - 30 = 830: it ends at 840 and the log starts at 850.
    const float logHeight = std::min(220.0f, screen.y * 0.35f);
    // FirstUseEver applies the layout only once, so windows moved by hand stay put for the rest of
    // the run.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(420.0f, screen.x * 0.45f), std::max(100.0f, screen.y - logHeight - 30.0f)),
                             ImGuiCond_FirstUseEver);
    // ImGui wants End after each Begin, even one that returned false.
    if (!ImGui::Begin("Scenes")) {
        ImGui::End();
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::Text("%.1f frames per second, frame %llu", io.Framerate, static_cast<unsigned long long>(m_World.FrameCount()));
    for (const auto& scene : m_World.Scenes()) {
        // The nodes share the id text "scene"; the pointer keeps their open states apart, even for
        // scenes of the same name.
        ImGui::PushID(scene.get());
        const bool open = ImGui::TreeNodeEx("scene", ImGuiTreeNodeFlags_DefaultOpen, "%s%s", scene->Name().c_str(),
                                            scene->IsLive() ? "" : " (loading)");
        if (open) {
            for (GameObject* root : scene->Roots()) DrawObject(*root);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::End();
}

// Draws one object's line and, if open, its components and then its children by calling itself. A
// closed node costs just its own line.
void DebugUi::DrawObject(GameObject& object) {
    ImGui::PushID(&object);
    // ImGui reports a leaf node as open, so an object with nothing below it still shows its tag
    // and position.
    const bool leaf = object.GetNode().ChildCount() == 0 && object.Components().empty();
    if (!object.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.0f));
    const bool open = ImGui::TreeNodeEx("object", leaf ? ImGuiTreeNodeFlags_Leaf : 0, "%s", object.Name().c_str());
    // Popped right after the label, under the same test as the push, so the grey does not spread
    // to the lines below.
    if (!object.ActiveInHierarchy()) ImGui::PopStyleColor();
    if (open) {
        const glm::vec3 p = object.GetNode().LocalPosition();
        ImGui::TextDisabled("tag %s, layer %d, position %.2f %.2f %.2f", object.Tag().c_str(), object.Layer(), p.x, p.y, p.z);
        std::vector<const FieldInfo*> fields;
        for (const auto& component : object.Components()) {
            const TypeInfo* type = component->Type();
            ImGui::PushID(component.get());
            const char* name = type ? type->Name().c_str() : "(unregistered component)";
            if (ImGui::TreeNodeEx("component", 0, "%s%s", name, component->Enabled() ? "" : " (off)")) {
                if (type) {
                    fields.clear();
                    type->AllFields(fields);
                    for (const FieldInfo* field : fields) {
                        // Each value is written to JSON anew every frame, but only for components
                        // whose node is open.
                        m_Scratch = field->write(*component).dump();
                        ImGui::TextWrapped("%s: %s", field->name.c_str(), m_Scratch.c_str());
                    }
                    if (fields.empty()) ImGui::TextDisabled("no fields");
                }
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        for (Node* child : object.GetNode().Children()) DrawObject(child->GetGameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void DebugUi::DrawStateWindow(World& world) {
    // Time and the saved preferences, both editable: what a tester changes most while playing.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // 330 is the window's width of 320 plus a margin of 10 from the right edge.
    ImGui::SetNextWindowPos(ImVec2(screen.x - 330, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(320, 300), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Game state")) {
        ImGui::End();
        return;
    }
    Clock& clock = world.GetClock();
    float scale = clock.TimeScale();
    // The clock is written only in a frame where the slider moved, so scales set elsewhere are not
    // overwritten.
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) clock.SetTimeScale(scale);
    ImGui::Text("frame %llu, time %.2f s, dt %.4f s", static_cast<unsigned long long>(clock.FrameCount()), clock.Time(),
                clock.FrameDeltaTime());
    ImGui::Separator();
    if (PreferenceStore* prefs = world.Service<PreferenceStore>()) {
        ImGui::Text("preferences (%zu)", prefs->All().size());
        // Edits go through SetInt, so they are saved like the game's own.
        std::string changedKey;
        // The edit is held back until the loop ends, so the store is not written to while its own
        // entries are being walked.
        int changedValue = 0;
        for (const auto& [key, value] : prefs->All()) {
            int v = value;
            if (ImGui::InputInt(key.c_str(), &v) && v != value) {
                changedKey = key;
                changedValue = v;
            }
        }
        if (!changedKey.empty()) prefs->SetInt(changedKey, changedValue);
    } else {
        ImGui::TextUnformatted("no preference store in this run");
    }
    ImGui::End();
}

void DebugUi::DrawLogWindow() {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const float logHeight = std::min(220.0f, screen.y * 0.35f);
    ImGui::SetNextWindowPos(ImVec2(10, screen.y - logHeight - 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(screen.x - 20, logHeight), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Log")) {
        ImGui::End();
        return;
    }
    // Clearing comes before the history is read below, so the list is already empty in the same
    // frame.
    if (ImGui::Button("Clear")) Log::ClearHistory();
    ImGui::SameLine();
    ImGui::Checkbox("Follow", &m_FollowLog);
    ImGui::SameLine();
    ImGui::Text("%d warnings, %d errors", Log::Count(LogLevel::Warning), Log::Count(LogLevel::Error));
    ImGui::BeginChild("lines");
    const auto& history = Log::History();
    // Submits only the rows in view: of 10000 entries with 12 visible, the inner loop handles
    // roughly those 12. The clipper reckons with rows of equal height.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(history.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const LogEntry& e = history[static_cast<size_t>(i)];
            const ImVec4 colour = e.level == LogLevel::Error     ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f)
                                  : e.level == LogLevel::Warning ? ImVec4(1.0f, 0.85f, 0.4f, 1.0f)
                                                                 : ImVec4(0.85f, 0.85f, 0.85f, 1.0f);
            ImGui::TextColored(colour, "%llu [%s] %s%s%s", static_cast<unsigned long long>(e.frame), Log::LevelName(e.level),
                               e.message.c_str(), e.context.empty() ? "" : "  @", e.context.c_str());
        }
    }
    // Placed after the last row, where 1.0 aligns the end of the list with the bottom. It repeats
    // each frame, so scrolling up holds only with "Follow" off.
    if (m_FollowLog) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::End();
}

} // namespace engine
