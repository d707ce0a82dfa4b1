/*
 * Works out where a UI object lies by resolving it against its parent's frame, going up the
 * hierarchy until a root canvas or the screen supplies one. The public getters for rectangles,
 * scale and canvas all read the frame that Resolve caches, and Resolve and ParentFrame call each
 * other up the chain. A cached frame holds while the shared epoch and the world's frame number
 * stay the same. A setter that changes a value advances the epoch, which drops the results of all
 * UiRects at once, because descendants depend on their ancestors.
 */
#include "engine/ui/UiRect.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Falls back to the default size so that layout can be asked for in a world without a UI system.
glm::vec2 ScreenOf(const World& world) {
    if (const UiSystem* ui = world.Service<UiSystem>()) return ui->ScreenSize();
    return {float(UiSystem::DefaultScreenWidth), float(UiSystem::DefaultScreenHeight)};
}

} // namespace

void UiRect::Changed() { InvalidateLayout(); }

void UiRect::SetAnchorMin(glm::vec2 v) {
    if (v == m_AnchorMin) return;
    m_AnchorMin = v;
    Changed();
}

void UiRect::SetAnchorMax(glm::vec2 v) {
    if (v == m_AnchorMax) return;
    m_AnchorMax = v;
    Changed();
}

void UiRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void UiRect::SetPivot(glm::vec2 v) {
    if (v == m_Pivot) return;
    m_Pivot = v;
    Changed();
}

void UiRect::SetAnchoredPosition(glm::vec2 v) {
    if (v == m_AnchoredPosition) return;
    m_AnchoredPosition = v;
    Changed();
}

void UiRect::SetSizeDelta(glm::vec2 v) {
    if (v == m_SizeDelta) return;
    m_SizeDelta = v;
    Changed();
}

UiRect* UiRect::Of(const GameObject& object) {
    // Usually the first component of a UI object, so this is one cast.
    for (auto& c : object.Components())
        if (auto* rect = dynamic_cast<UiRect*>(c.get()); rect && !c->IsDestroyPending()) return rect;
    return nullptr;
}

const UiRect::Parts& UiRect::GetParts() const {
    // Components are only ever appended, and removed at the end of a frame; the count together with
    // the sum of their addresses changes whenever the set does between two looks.
    const auto& components = GetGameObject().Components();
    uintptr_t sum = 0;
    for (auto& c : components) sum += reinterpret_cast<uintptr_t>(c.get());
    // The stored count starts at the largest size_t, so the first look always searches.
    if (components.size() != m_PartsCount || sum != m_PartsSum) {
        // Cleared first, so a part that has been removed leaves no stale pointer; after that the
        // first component of each kind wins.
        m_Parts = {};
        for (auto& c : components) {
            Component* component = c.get();
            if (!m_Parts.graphic)
                if (auto* g = dynamic_cast<Graphic*>(component)) { m_Parts.graphic = g; continue; }
            if (!m_Parts.group)
                if (auto* g = dynamic_cast<CanvasGroup*>(component)) { m_Parts.group = g; continue; }
            if (!m_Parts.canvas)
                if (auto* k = dynamic_cast<Canvas*>(component)) { m_Parts.canvas = k; continue; }
        }
        m_PartsCount = components.size();
        m_PartsSum = sum;
    }
    return m_Parts;
}

UiRect::Frame UiRect::CanvasFrame(const Canvas& canvas) {
    Frame f;
    const float scale = canvas.ScaleFactor();
    const glm::vec2 size = canvas.Size();
    f.local = {0.0f, 0.0f, size.x, size.y};
    f.origin = glm::vec2(0.0f);
    f.scale = glm::vec2(scale);
    // A canvas of 1920 by 1080 units at scale 0.5 covers 960 by 540 pixels.
    f.screen = {0.0f, 0.0f, size.x * scale, size.y * scale};
    f.canvas = const_cast<Canvas*>(&canvas);
    return f;
}

UiRect::Frame UiRect::SafeFrame(const Canvas& canvas) {
    Frame f = CanvasFrame(canvas);
    const UiSystem* ui = canvas.GetWorld().Service<UiSystem>();
    if (!ui || ui->SafeAreaInsets() == glm::vec4(0.0f)) return f;
    const Rect safe = ui->SafeRect();
    const float scale = f.scale.x;
    // Only the rectangle shrinks; origin and scale stay those of the full canvas, so points still
    // map to the right pixels. At scale 2 a left inset of 100 pixels gives a local x of 50, which
    // maps back to 100.
    f.local = {safe.x / scale, safe.y / scale, safe.width / scale, safe.height / scale};
    f.screen = safe;
    return f;
}

bool UiRect::StretchedPicture() const {
    return m_AnchorMin == glm::vec2(0.0f) && m_AnchorMax == glm::vec2(1.0f) && GetParts().graphic;
}

const Canvas* UiRect::RootCanvasAbove(const GameObject& object, const UiRect** nearest) {
    // Objects without a UiRect in between are passed through: they place nothing.
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) {
        const UiRect* rect = Of(*o);
        const Canvas* canvas = rect ? rect->GetParts().canvas : o->GetComponent<Canvas>();
        // Tested before the UiRect, because an object carrying both must count as the canvas and
        // not as an ordinary parent.
        if (canvas && canvas->Enabled() && canvas->IsRootCanvas()) return canvas;
        // `nearest` is written on this path only, so callers set it to null beforehand to tell a
        // UiRect parent from no UI parent at all.
        if (rect) {
            *nearest = rect;
            return nullptr;
        }
    }
    return nullptr;
}

UiRect::Frame UiRect::ParentFrame(const GameObject& object) {
    // A backdrop (a picture stretched over the whole canvas) fills the screen; everything else,
    // stretched containers of controls included, anchors to the part notches and rounded corners leave free.
    const UiRect* own = Of(object);
    const bool fillsCanvas = own && own->StretchedPicture();
    const UiRect* rect = nullptr;
    if (const Canvas* canvas = RootCanvasAbove(object, &rect)) return fillsCanvas ? CanvasFrame(*canvas) : SafeFrame(*canvas);
    if (rect) {
        // What a backdrop holds (a dialog's box, a full-screen card's close button) keeps to the safe
        // area like everything else; only further pictures stretched over it fill the screen with it.
        const UiRect* above = nullptr;
        // A stretched picture skips the backdrop test and takes its parent's resolved frame, which
        // is how it covers the same area as a backdrop above it.
        const Canvas* canvas = fillsCanvas ? nullptr : RootCanvasAbove(rect->GetGameObject(), &above);
        // Anchors alone do not make the parent cover the canvas: a size delta or an offset would
        // shift its edges, so both must be zero.
        const bool backdrop = canvas && rect->StretchedPicture() && rect->m_SizeDelta == glm::vec2(0.0f) &&
                              rect->m_AnchoredPosition == glm::vec2(0.0f);
        return backdrop ? SafeFrame(*canvas) : rect->Resolve();
    }
    // With neither a canvas nor a UiRect above, the screen acts as the parent at one pixel per
    // unit, and the canvas stays null.
    Frame f;
    const glm::vec2 screen = ScreenOf(object.GetWorld());
    f.local = {0.0f, 0.0f, screen.x, screen.y};
    f.screen = f.local;
    return f;
}

const UiRect::Frame& UiRect::Resolve() const {
    const uint64_t frame = GetWorld().FrameCount();
    // The epoch catches setter calls; the frame number catches changes that advance no epoch, such
    // as a node's scale, by the next frame. The stored epoch starts at 0 and the shared one at 1,
    // so the first call always computes.
    if (m_FrameEpoch == s_Epoch && m_FrameNumber == frame) return m_Frame;

    const Parts& parts = GetParts();
    // A root canvas's own object ignores its anchors, size and node scale.
    if (parts.canvas && parts.canvas->Enabled() && parts.canvas->IsRootCanvas()) {
        m_Frame = CanvasFrame(*parts.canvas);
    } else {
        const Frame parent = ParentFrame(GetGameObject());
        const Rect& p = parent.local;
        // Along x, with a parent from 0 to 800, anchors 0.25 and 0.75, sizeDelta -100, pivot 0.5
        // and position 10: lo is 200, hi 600, size 300, pivotAt 410 and min 260.
        const glm::vec2 lo = p.Min() + m_AnchorMin * p.Size();
        const glm::vec2 hi = p.Min() + m_AnchorMax * p.Size();
        const glm::vec2 size = (hi - lo) + m_SizeDelta;
        const glm::vec2 pivotAt = lo + (hi - lo) * m_Pivot + m_AnchoredPosition;
        const glm::vec2 min = pivotAt - size * m_Pivot;
        const glm::vec3& nodeScale = GetNode().LocalScale();
        const glm::vec2 scale = parent.scale * glm::vec2(nodeScale.x, nodeScale.y);
        // Its own frame maps its points about the pivot, so scaling keeps the pivot in place.
        const glm::vec2 origin = parent.origin + parent.scale * pivotAt - scale * pivotAt;
        m_Frame.local = {min.x, min.y, size.x, size.y};
        m_Frame.origin = origin;
        m_Frame.scale = scale;
        // A negative node scale swaps the corners, so they are sorted again per axis. Continuing
        // the example with a node scale of 2 under an unscaled parent at origin 0: origin is -410,
        // the pivot stays at 410, and the rectangle runs from 110 to 710.
        m_Frame.screen = Rect::FromMinMax(glm::min(origin + scale * min, origin + scale * (min + size)),
                                          glm::max(origin + scale * min, origin + scale * (min + size)));
        m_Frame.canvas = parent.canvas;
    }
    m_FrameEpoch = s_Epoch;
    m_FrameNumber = frame;
    return m_Frame;
}

Rect UiRect::LocalRect() const { return Resolve().local; }
Rect UiRect::ScreenRect() const { return Resolve().screen; }
glm::vec2 UiRect::PixelScale() const { return Resolve().scale; }
Canvas* UiRect::RootCanvas() const { return Resolve().canvas; }

void UiRect::Describe(TypeBuilder<UiRect>& type) {
    // These bind the members and not the setters, so writing through them does not itself call
    // Changed.
    type.Field("anchorMin", &UiRect::m_AnchorMin);
    type.Field("anchorMax", &UiRect::m_AnchorMax);
    type.Field("pivot", &UiRect::m_Pivot);
    type.Field("anchoredPosition", &UiRect::m_AnchoredPosition);
    type.Field("sizeDelta", &UiRect::m_SizeDelta);
}

PURRVALE_REGISTER(UiRect) { UiRect::Describe(type); }

} // namespace engine
