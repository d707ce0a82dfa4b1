// Where a UI object sits: anchors in its parent's rectangle, a pivot, a position and a size, resolved to screen pixels.
#pragma once
#include "engine/core/Component.h"
#include "engine/render/Rect.h"
#include <cstdint>
#include <glm/vec2.hpp>

namespace engine {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
template <class T>
class TypeBuilder;

/// Designer fields: "anchorMin", "anchorMax" (fractions of the parent's rectangle, 0..1), "pivot"
/// (the point of its own rectangle that the position places and that scaling keeps still, 0..1),
/// "anchoredPosition" (the pivot's offset from the anchor point, which is the pivot's place between
/// the two anchors) and "sizeDelta" (the size beyond the anchors' span; with both anchors equal it
/// is the size). Units are canvas units: pixels of the canvas's reference resolution.
///
/// The parent's rectangle is that of the nearest ancestor with a UiRect, or the canvas's whole area
/// when the nearest UI ancestor is the root canvas. Under a root canvas, a backdrop (an object with a
/// graphic stretched over the whole canvas: anchors 0,0 and 1,1) keeps the whole area; any other lays
/// out in the part the UI system's safe-area insets leave free. The rectangle of a root canvas's own object is
/// always the whole canvas. The node's local scale (x, y) scales the rectangle and everything under
/// it about the pivot; the node's position and rotation are not used.
///
/// Results are kept until a UiRect setter or a new frame invalidates them; the UI system also starts
/// its pointer and drawing passes afresh, so changes of parents, scales and the screen size show at
/// the next pass at the latest.
class UiRect : public Component {
public:
    glm::vec2 AnchorMin() const { return m_AnchorMin; }
    glm::vec2 AnchorMax() const { return m_AnchorMax; }
    glm::vec2 Pivot() const { return m_Pivot; }
    glm::vec2 AnchoredPosition() const { return m_AnchoredPosition; }
    glm::vec2 SizeDelta() const { return m_SizeDelta; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);

    /// Its rectangle before node scales apply: canvas units from the canvas's bottom-left corner when
    /// no ancestor is scaled (otherwise in the units of its nearest scaled ancestor's frame).
    Rect LocalRect() const;
    /// Its rectangle in screen pixels, origin at the bottom left.
    Rect ScreenRect() const;
    /// Pixels per canvas unit along x and y at this object (the canvas scale times node scales).
    glm::vec2 PixelScale() const;
    /// The root canvas it is drawn on, or null when it is under none.
    Canvas* RootCanvas() const;

    /// The UI components next to it, found once and again whenever its object's components change.
    struct Parts {
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        Canvas* canvas = nullptr;
    };
    const Parts& GetParts() const;

    /// The UiRect of an object, or null.
    static UiRect* Of(const GameObject& object);
    /// Makes every UiRect compute its rectangle again when next asked.
    static void InvalidateLayout() { ++s_Epoch; }

    static void Describe(TypeBuilder<UiRect>& type);

private:
    struct Frame {
        Rect local;                // own rectangle in the parent's units
        glm::vec2 origin{0.0f};    // pixels = origin + scale * (a point in its own units)
        glm::vec2 scale{1.0f};
        Rect screen;
        Canvas* canvas = nullptr;
    };
    const Frame& Resolve() const;
    static Frame ParentFrame(const GameObject& object);
    /// Anchored to all four edges of its parent, with a picture: a backdrop when its parent is the canvas.
    bool StretchedPicture() const;
    /// The root canvas `object` lays out in directly, or null with `nearest` set to the UiRect above it.
    static const Canvas* RootCanvasAbove(const GameObject& object, const UiRect** nearest);
    static Frame CanvasFrame(const Canvas& canvas);
    static Frame SafeFrame(const Canvas& canvas);  // the canvas less the screen's safe-area insets
    void Changed();

    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_AnchoredPosition{0.0f};
    glm::vec2 m_SizeDelta{100.0f};

    mutable Frame m_Frame;
    mutable uint64_t m_FrameEpoch = 0;
    mutable uint64_t m_FrameNumber = ~uint64_t(0);
    mutable Parts m_Parts;
    mutable size_t m_PartsCount = ~size_t(0);
    mutable uintptr_t m_PartsSum = 0;

    static inline uint64_t s_Epoch = 1;
};

} // namespace engine
