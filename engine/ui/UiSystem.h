// The UI service: lays out canvases, routes touches and the mouse to UI controls, answers "is this finger over UI", draws.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "engine/render/Rect.h"
#include "engine/ui/UiBehaviour.h"
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class RenderSystem;
class Selectable;
class UiDrawList;
class World;

/// Made by the program: `UiSystem ui(world);` adds itself to the world's systems and services (and
/// takes itself out when destroyed, before the world goes). Root canvases and selectables register
/// with it while enabled; those enabled before it existed are adopted when it is made.
///
/// Pointer events (the world's pointer-event step, before the per-frame calls): every touch of the
/// frame, and the mouse as pointer -1 (Input::MouseFingerId) unless the mouse emulates touch (then
/// its touch, which has that id, is the one handled: one physical press is never handled twice).
/// For each pointer the top-most raycast target under it is found: canvases by sorting order (higher
/// first; equal orders by registration, later first), then later in hierarchy order first (children
/// over their parent, later siblings over earlier ones). Groups that do not block raycasts let it
/// through. Then enter/exit, down, drag, up and click go to UiBehaviours (see UiBehaviour).
///
/// Pointer-over-UI: IsPointerOverUI(id) is true when, at the last pointer-event step, pointer `id`
/// had a raycast target under it. A touch's data is dropped once its end has been handled, so in the
/// frame a touch ends (phase Ended or Canceled) the query is already false for the rest of the frame;
/// in the frame it begins it is already true for the per-frame calls. The mouse keeps its data (hover
/// without a press counts) from the first frame it has moved or pressed a button.
///
/// Control states (tints, slider fills and handles) are refreshed in the late step of every frame.
/// Drawing (the world's drawing step): when a RenderSystem service exists, every root canvas is
/// painted into its 2D list through an overlay painter: canvases by sorting order (lower first),
/// within one in hierarchy order. Without a renderer nothing is drawn, but layout, pointer events
/// and control states all run the same.
///
/// Gamepad focus (the pointer-event step, after the pointers), only while the player's last device
/// is a gamepad (Input::LastDevice): the focus is on one focusable control, one that is active and
/// enabled, interactable, navigation "Automatic", shown (its groups' alpha above 0) and reachable (at
/// least a pixel each way, and a tap at its centre, on the screen, would land on it: nothing covers it,
/// such as a dialog's backdrop).
/// When the focus is on none of them it goes to the top-most one, the left-most of those. The pad's
/// "Horizontal" / "Vertical" (past kNavigateThreshold; not the push that shows the focus, which only
/// shows where it is) move it once, then again after kRepeatDelay
/// and every kRepeatInterval while held (real time: menus work while the game is paused): first the
/// control may use the push (OnNavigate), else the focus goes to the nearest focusable control whose
/// centre lies that way (distance along the push plus twice the distance across it). The pad's
/// "Submit" clicks the focused control (its object's UiBehaviours get a click, as from a tap) once the
/// focus has been shown for a frame, so a press that opened a panel does not also press in it. The
/// focus is drawn as a ring on top of every canvas. A pad press of one of a control's "padButtons"
/// clicks it when it is reachable (at most one control a frame; the focus need not be on it). Any
/// other device hides the focus.
///
/// Steady frames allocate nothing and look no names up.
class UiSystem : public System {
public:
    static constexpr int DefaultScreenWidth = 1920;
    static constexpr int DefaultScreenHeight = 1080;
    static constexpr float kNavigateThreshold = 0.5f;
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatInterval = 0.15;
    /// Pointer id of the clicks the gamepad makes.
    static constexpr int kPadPointerId = -2;

    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The screen in pixels that canvases scale to (the program passes its window or --screen size).
    void SetScreenSize(int width, int height);
    glm::vec2 ScreenSize() const { return m_ScreenSize; }
    /// Screen pixels along each edge (left, top, right, bottom) that notches and rounded corners take:
    /// what a root canvas holds lays out inside what is left; backdrops stretched over the whole
    /// canvas still fill the screen (see UiRect). Negative values count as 0.
    void SetSafeAreaInsets(glm::vec4 leftTopRightBottom);
    glm::vec4 SafeAreaInsets() const { return m_SafeInsets; }
    /// The screen less the safe-area insets, in pixels from the bottom left (never smaller than 1 x 1).
    Rect SafeRect() const;

    void PointerEvents(World& world) override;
    /// Brings the colour states of buttons, sliders and toggles up to date.
    void LateFrame(World& world) override;
    void Render(World& world) override;

    /// Paints every root canvas into `list` (what the drawing step does). `render` finds textures;
    /// without it images draw as plain rectangles.
    void Paint(UiDrawList& list, RenderSystem* render = nullptr);

    /// See the class comment; -1 is the mouse (or the touch the mouse emulates).
    bool IsPointerOverUI(int pointerId = Input::MouseFingerId) const;
    /// The centre in screen pixels of the UI object at a scene path, when the object exists, is active
    /// in the hierarchy and lies on a root canvas. For the input script's `tap PATH`.
    std::optional<glm::vec2> ScreenCentreOf(std::string_view scenePath) const;
    /// The top-most raycast target at a screen point now, or null.
    Graphic* Raycast(glm::vec2 screenPoint);
    /// For the input script's `tap PATH`: empty when a finger at the centre of the object at PATH
    /// reaches that object (its own raycast target, one of its children's, or that of the object it
    /// belongs to) or nothing at all; otherwise the quoted scene path of what the finger lands on instead.
    std::string TapMissOf(std::string_view scenePath);
    /// Appends the screen centre of every control that takes a tap now: active, enabled, interactable,
    /// on a root canvas and on the screen. For soak runs that tap whatever is showing.
    void TappableCentres(std::vector<glm::vec2>& out) const;

    /// The control the gamepad's focus is on, or null (no pad in use, or nothing to focus).
    Selectable* Focused() const { return m_FocusShown ? m_Focus : nullptr; }
    /// Active, enabled, interactable and a tap at its centre now would land on it.
    bool IsReachable(const Selectable& selectable);

    // Called by the components as they are enabled and disabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(Selectable& selectable);
    void Unregister(Selectable& selectable);

private:
    struct Hit {
        Graphic* graphic;
        Rect rect;
    };
    struct Pointer {
        int id = 0;
        bool inUse = false;
        bool isMouse = false;
        bool over = false;
        bool pressed = false;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Ref<GameObject> pressTarget;
        Ref<GameObject> hoverTarget;
        uint64_t seenFrame = 0;
    };

    void SortCanvases();
    void RebuildHits();
    Graphic* RaycastHits(glm::vec2 point);
    Pointer* FindPointer(int id);
    Pointer* NewPointer(int id, bool isMouse);
    void ProcessTouch(const Touch& touch, uint64_t frame);
    void ProcessMouse(const Input& input, uint64_t frame);
    /// Raycasts at the pointer's position and sends enter/exit when the receiver under it changes.
    GameObject* Track(Pointer& pointer, glm::vec2 position);
    void Press(Pointer& pointer, GameObject* receiver);
    void Drag(Pointer& pointer, glm::vec2 delta);
    void Release(Pointer& pointer, bool allowClick, GameObject* receiverUnder);
    void Forget(Pointer& pointer);
    PointerEvent MakeEvent(const Pointer& pointer, glm::vec2 delta = {}) const;
    template <class Call>
    void Dispatch(GameObject& receiver, Call&& call);
    void Navigate(Input& input, double now);
    /// True when a pad shortcut pressed a control (the UI may have changed under it).
    bool PressPadShortcut(Input& input);
    void CollectFocusable();
    bool IsFocusable(const Selectable& selectable);
    Selectable* FocusableInDirection(glm::ivec2 direction) const;
    void PadClick(Selectable& selectable);
    void ShowFocus(Selectable* focus);
    void PaintFocus(UiDrawList& list) const;

    World& m_World;
    glm::vec2 m_ScreenSize{float(DefaultScreenWidth), float(DefaultScreenHeight)};
    glm::vec4 m_SafeInsets{0.0f};
    std::vector<Canvas*> m_Canvases;
    std::vector<Canvas*> m_Sorted;  // root canvases, drawing order; rebuilt each pass
    std::vector<Selectable*> m_Selectables;
    uint64_t m_NextSerial = 1;

    std::vector<Hit> m_Hits;   // raycast targets, drawing order
    bool m_HitsDirty = true;
    uint64_t m_HitsFrame = ~uint64_t(0);

    std::array<Pointer, 2 * Input::MaxTouches + 1> m_Pointers{};
    bool m_MouseSeen = false;

    struct Focusable {
        Selectable* selectable;
        Rect rect;
    };
    std::vector<Focusable> m_Focusable;
    Selectable* m_Focus = nullptr;    // cleared when it unregisters
    bool m_FocusShown = false;
    int m_FocusFrames = 0;            // frames the current focus has been shown
    glm::ivec2 m_NavDirection{0};
    double m_NavRepeatAt = 0.0;

    RenderSystem* m_OverlayHost = nullptr;
    int m_OverlayId = 0;
};

} // namespace engine
