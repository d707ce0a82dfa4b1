#include "engine/ui/UiSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiRect.h"
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// What the enclosing canvas groups say at one object of a walk, from the root down.
struct GroupState {
    float alpha = 1.0f;         // product up to a group that ignores its parents
    float chainAlpha = 1.0f;    // product of every group since the tree began (for not drawing at all)
    bool blocksRaycasts = true;
    bool interactable = true;

    void Apply(const CanvasGroup& group) {
        const float a = group.Alpha();
        if (group.ignoreParentGroups) {
            alpha = a;
            blocksRaycasts = group.blocksRaycasts;
            interactable = group.interactable;
        } else {
            alpha *= a;
            blocksRaycasts = blocksRaycasts && group.blocksRaycasts;
            interactable = interactable && group.interactable;
        }
        chainAlpha *= a;
    }
};

// Depth first in hierarchy order (a parent before its children, earlier siblings first), the order
// of drawing. `visit(object, rect, state)` returns false to leave out the object's subtree.
template <class Visit>
void Walk(GameObject& object, GroupState state, bool isRoot, Visit& visit) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return;
    UiRect* rect = UiRect::Of(object);
    if (rect) {
        const UiRect::Parts& parts = rect->GetParts();
        // A nested canvas starts a tree of its own for the alpha-0 rule.
        if (!isRoot && parts.canvas && parts.canvas->IsActiveAndEnabled()) state.chainAlpha = 1.0f;
        if (parts.group && parts.group->IsActiveAndEnabled()) state.Apply(*parts.group);
    }
    if (!visit(object, rect, state)) return;
    // Bounds read each step: visits never change the tree, but stay safe if one ever does.
    const auto& children = object.GetNode().Children();
    for (size_t i = 0; i < children.size(); ++i) Walk(children[i]->GetGameObject(), state, false, visit);
}

bool Usable(const Graphic* g) { return g && g->IsActiveAndEnabled() && !g->IsDestroyPending(); }

} // namespace

UiSystem::UiSystem(World& world) : m_World(world) {
    m_Canvases.reserve(16);
    m_Sorted.reserve(16);
    m_Selectables.reserve(64);
    m_Hits.reserve(256);
    m_World.AddSystem(*this);
    m_World.SetService<UiSystem>(this);
    // Components enabled before the service existed had nobody to register with.
    std::vector<Canvas*> canvases;
    m_World.FindObjectsOfType(canvases);
    for (Canvas* c : canvases)
        if (c->Enabled() && c->GetGameObject().ActiveChain() && !c->IsDestroyPending()) Register(*c);
    std::vector<Selectable*> selectables;
    m_World.FindObjectsOfType(selectables);
    for (Selectable* s : selectables)
        if (s->Enabled() && s->GetGameObject().ActiveChain() && !s->IsDestroyPending()) Register(*s);
}

UiSystem::~UiSystem() {
    for (Canvas* c : m_Canvases) c->m_System = nullptr;
    for (Selectable* s : m_Selectables) s->m_System = nullptr;
    if (m_OverlayHost && m_World.Service<RenderSystem>() == m_OverlayHost) m_OverlayHost->RemoveOverlay(m_OverlayId);
    m_World.RemoveSystem(*this);
    if (m_World.Service<UiSystem>() == this) m_World.SetService<UiSystem>(nullptr);
}

void UiSystem::SetScreenSize(int width, int height) {
    const glm::vec2 size(float(std::max(width, 1)), float(std::max(height, 1)));
    if (size == m_ScreenSize) return;
    m_ScreenSize = size;
    UiRect::InvalidateLayout();
    m_HitsDirty = true;
}

void UiSystem::SetSafeAreaInsets(glm::vec4 leftTopRightBottom) {
    const glm::vec4 insets = glm::max(leftTopRightBottom, glm::vec4(0.0f));
    if (insets == m_SafeInsets) return;
    m_SafeInsets = insets;
    UiRect::InvalidateLayout();
    m_HitsDirty = true;
}

Rect UiSystem::SafeRect() const {
    const float left = m_SafeInsets.x, top = m_SafeInsets.y, right = m_SafeInsets.z, bottom = m_SafeInsets.w;
    const float width = std::max(m_ScreenSize.x - left - right, 1.0f);
    const float height = std::max(m_ScreenSize.y - top - bottom, 1.0f);
    return {std::min(left, m_ScreenSize.x - 1.0f), std::min(bottom, m_ScreenSize.y - 1.0f), width, height};
}

// ---------------------------------------------------------------- registration

void UiSystem::Register(Canvas& canvas) {
    if (canvas.m_System == this) return;
    canvas.m_System = this;
    canvas.m_Serial = m_NextSerial++;
    m_Canvases.push_back(&canvas);
    m_HitsDirty = true;
}

void UiSystem::Unregister(Canvas& canvas) {
    if (canvas.m_System != this) return;
    canvas.m_System = nullptr;
    std::erase(m_Canvases, &canvas);
    m_HitsDirty = true;
}

void UiSystem::Register(Selectable& selectable) {
    if (selectable.m_System == this) return;
    selectable.m_System = this;
    m_Selectables.push_back(&selectable);
    selectable.m_PadButtonIds.clear();
    if (Input* input = m_World.Service<Input>())
        for (const std::string& name : selectable.padButtons) selectable.m_PadButtonIds.push_back(input->Button(name));
}

void UiSystem::Unregister(Selectable& selectable) {
    if (selectable.m_System != this) return;
    selectable.m_System = nullptr;
    selectable.m_Focused = false;
    if (m_Focus == &selectable) m_Focus = nullptr;
    std::erase(m_Selectables, &selectable);
}

// ---------------------------------------------------------------- layout and raycasts

void UiSystem::SortCanvases() {
    m_Sorted.clear();
    for (Canvas* c : m_Canvases)
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && c->IsRootCanvas()) m_Sorted.push_back(c);
    // Serials are unique, so plain sort gives one order (and, unlike a stable sort, needs no buffer).
    std::sort(m_Sorted.begin(), m_Sorted.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->m_Serial < b->m_Serial;
    });
}

void UiSystem::RebuildHits() {
    m_Hits.clear();
    SortCanvases();
    auto visit = [this](GameObject&, UiRect* rect, const GroupState& state) {
        if (!rect || !state.blocksRaycasts) return true;
        Graphic* graphic = rect->GetParts().graphic;
        if (Usable(graphic) && graphic->raycastTarget) m_Hits.push_back({graphic, rect->ScreenRect()});
        return true;
    };
    for (Canvas* canvas : m_Sorted) Walk(canvas->GetGameObject(), GroupState{}, true, visit);
    m_HitsDirty = false;
    m_HitsFrame = m_World.FrameCount();
}

Graphic* UiSystem::RaycastHits(glm::vec2 point) {
    if (m_HitsDirty || m_HitsFrame != m_World.FrameCount()) RebuildHits();
    for (size_t i = m_Hits.size(); i-- > 0;) {
        const Hit& hit = m_Hits[i];
        if (hit.rect.Contains(point) && Usable(hit.graphic)) return hit.graphic;
    }
    return nullptr;
}

Graphic* UiSystem::Raycast(glm::vec2 screenPoint) {
    // Callers may have changed the UI since the last pass: look at it as it is now.
    m_HitsDirty = true;
    UiRect::InvalidateLayout();
    return RaycastHits(screenPoint);
}

std::optional<glm::vec2> UiSystem::ScreenCentreOf(std::string_view scenePath) const {
    const GameObject* object = m_World.Find(scenePath);
    if (!object || !object->ActiveInHierarchy()) return std::nullopt;
    const UiRect* rect = UiRect::Of(*object);
    if (!rect || !rect->RootCanvas()) return std::nullopt;
    return rect->ScreenRect().Centre();
}

std::string UiSystem::TapMissOf(std::string_view scenePath) {
    const GameObject* named = m_World.Find(scenePath);
    const std::optional<glm::vec2> centre = ScreenCentreOf(scenePath);
    if (!named || !centre) return {};
    const Graphic* hit = Raycast(*centre);
    if (!hit) return {};   // nothing takes the tap; nothing else is pressed either
    const GameObject* hitObject = &hit->GetGameObject();
    for (const GameObject* o = hitObject; o; o = o->Parent())
        if (o == named) return {};   // the object itself or one of its children
    for (const GameObject* o = named->Parent(); o; o = o->Parent())
        if (o == hitObject) return {};   // the button whose label was named
    return "'" + hitObject->Path() + "'";
}

void UiSystem::TappableCentres(std::vector<glm::vec2>& out) const {
    const Rect screen{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y};
    for (const Selectable* selectable : m_Selectables) {
        if (!selectable->IsActiveAndEnabled() || !selectable->IsInteractable()) continue;
        const UiRect* rect = UiRect::Of(selectable->GetGameObject());
        if (!rect || !rect->RootCanvas()) continue;
        const glm::vec2 centre = rect->ScreenRect().Centre();
        if (screen.Contains(centre)) out.push_back(centre);
    }
}

// ---------------------------------------------------------------- pointers

namespace {

// The object a pointer over `hit` talks to: the nearest, from the hit upwards to its root canvas,
// with an active and enabled UiBehaviour.
GameObject* ReceiverOf(Graphic* hit) {
    if (!hit) return nullptr;
    for (GameObject* o = &hit->GetGameObject(); o; o = o->Parent()) {
        for (auto& c : o->Components())
            if (auto* b = dynamic_cast<UiBehaviour*>(c.get()); b && b->IsActiveAndEnabled() && !b->IsDestroyPending())
                return o;
        if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->Enabled() && canvas->IsRootCanvas())
            break;
    }
    return nullptr;
}

} // namespace

template <class Call>
void UiSystem::Dispatch(GameObject& receiver, Call&& call) {
    // By index with the count taken first: a receiver may add components to its object.
    const auto& components = receiver.Components();
    const size_t count = components.size();
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        auto* b = dynamic_cast<UiBehaviour*>(components[i].get());
        if (b && b->IsActiveAndEnabled() && !b->IsDestroyPending()) call(*b);
    }
    // Receivers may move, hide or show anything: raycast afresh from here on.
    m_HitsDirty = true;
    UiRect::InvalidateLayout();
}

PointerEvent UiSystem::MakeEvent(const Pointer& pointer, glm::vec2 delta) const {
    PointerEvent e;
    e.pointerId = pointer.id;
    e.position = pointer.position;
    e.pressPosition = pointer.pressPosition;
    e.delta = delta;
    return e;
}

UiSystem::Pointer* UiSystem::FindPointer(int id) {
    for (Pointer& p : m_Pointers)
        if (p.inUse && p.id == id) return &p;
    return nullptr;
}

UiSystem::Pointer* UiSystem::NewPointer(int id, bool isMouse) {
    for (Pointer& p : m_Pointers) {
        if (p.inUse) continue;
        p = Pointer{};
        p.id = id;
        p.inUse = true;
        p.isMouse = isMouse;
        return &p;
    }
    return nullptr;
}

GameObject* UiSystem::Track(Pointer& pointer, glm::vec2 position) {
    pointer.position = position;
    Graphic* hit = RaycastHits(position);
    pointer.over = hit != nullptr;
    GameObject* receiver = ReceiverOf(hit);
    GameObject* previous = pointer.hoverTarget.Get();
    if (receiver != previous) {
        pointer.hoverTarget.Reset(receiver);
        const PointerEvent e = MakeEvent(pointer);
        if (previous) Dispatch(*previous, [&](UiBehaviour& b) { b.OnPointerExit(e); });
        if (receiver) Dispatch(*receiver, [&](UiBehaviour& b) { b.OnPointerEnter(e); });
    }
    return receiver;
}

void UiSystem::Press(Pointer& pointer, GameObject* receiver) {
    pointer.pressed = true;
    pointer.pressPosition = pointer.position;
    pointer.pressTarget.Reset(receiver);
    if (!receiver) return;
    const PointerEvent e = MakeEvent(pointer);
    Dispatch(*receiver, [&](UiBehaviour& b) { b.OnPointerDown(e); });
}

void UiSystem::Drag(Pointer& pointer, glm::vec2 delta) {
    if (!pointer.pressed) return;
    GameObject* target = pointer.pressTarget.Get();
    if (!target || delta == glm::vec2(0.0f)) return;
    const PointerEvent e = MakeEvent(pointer, delta);
    Dispatch(*target, [&](UiBehaviour& b) { b.OnDrag(e); });
}

void UiSystem::Release(Pointer& pointer, bool allowClick, GameObject* receiverUnder) {
    if (!pointer.pressed) return;
    GameObject* target = pointer.pressTarget.Get();
    pointer.pressed = false;
    pointer.pressTarget.Reset();
    if (!target) return;
    const PointerEvent e = MakeEvent(pointer);
    Dispatch(*target, [&](UiBehaviour& b) { b.OnPointerUp(e); });
    if (allowClick && receiverUnder == target && !target->IsDestroyPending())
        Dispatch(*target, [&](UiBehaviour& b) { b.OnPointerClick(e); });
}

void UiSystem::Forget(Pointer& pointer) {
    if (pointer.pressed) Release(pointer, false, nullptr);
    if (GameObject* previous = pointer.hoverTarget.Get()) {
        pointer.hoverTarget.Reset();
        const PointerEvent e = MakeEvent(pointer);
        Dispatch(*previous, [&](UiBehaviour& b) { b.OnPointerExit(e); });
    }
    pointer = Pointer{};
}

void UiSystem::ProcessTouch(const Touch& touch, uint64_t frame) {
    Pointer* pointer = FindPointer(touch.fingerId);
    if (pointer && pointer->isMouse) {
        // The mouse stopped or started emulating touch: its old kind of data goes.
        Forget(*pointer);
        pointer = nullptr;
    }
    const bool begins = touch.phase == TouchPhase::Began;
    if (pointer && begins) {
        // A press whose end was never seen: let go of it without a click.
        Forget(*pointer);
        pointer = nullptr;
    }
    if (!pointer) {
        pointer = NewPointer(touch.fingerId, false);
        if (!pointer) return;
        pointer->position = touch.position;
    }
    pointer->seenFrame = frame;
    const glm::vec2 delta = touch.position - pointer->position;
    GameObject* receiver = Track(*pointer, touch.position);
    switch (touch.phase) {
    case TouchPhase::Began:
        Press(*pointer, receiver);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        Drag(*pointer, delta);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        Drag(*pointer, delta);
        Release(*pointer, touch.phase == TouchPhase::Ended, receiver);
        // A touch's data goes with its end: from here on this finger is over no UI.
        Forget(*pointer);
        break;
    }
}

void UiSystem::ProcessMouse(const Input& input, uint64_t frame) {
    const glm::vec2 position = input.MousePosition();
    if (!m_MouseSeen) {
        // A mouse that never moved or clicked is taken to be absent (touch devices, headless runs).
        bool pressedAny = false;
        for (int b = 0; b < Input::MouseButtonCount; ++b) pressedAny = pressedAny || input.GetMouseButton(b);
        if (position == glm::vec2(0.0f) && input.MouseDelta() == glm::vec2(0.0f) && !pressedAny) return;
        m_MouseSeen = true;
    }
    Pointer* pointer = FindPointer(Input::MouseFingerId);
    if (!pointer) {
        pointer = NewPointer(Input::MouseFingerId, true);
        if (!pointer) return;
        pointer->position = position;
    }
    pointer->seenFrame = frame;
    const glm::vec2 delta = position - pointer->position;
    GameObject* receiver = Track(*pointer, position);
    if (input.GetMouseButtonUp(0)) {
        Drag(*pointer, delta);
        Release(*pointer, true, receiver);
    }
    if (input.GetMouseButtonDown(0)) {
        if (pointer->pressed) Release(*pointer, false, nullptr);
        Press(*pointer, receiver);
    } else if (input.GetMouseButton(0)) {
        Drag(*pointer, delta);
    }
}

void UiSystem::PointerEvents(World& world) {
    UiRect::InvalidateLayout();
    m_HitsDirty = true;
    Input* input = world.Service<Input>();
    const uint64_t frame = world.FrameCount();
    if (input) {
        for (int i = 0; i < input->TouchCount(); ++i) ProcessTouch(input->GetTouch(i), frame);
        if (!input->MouseEmulatesTouch()) ProcessMouse(*input, frame);
    }
    // Pointers the input no longer reports (a new Input, the mouse now emulating touch): let go.
    for (Pointer& p : m_Pointers)
        if (p.inUse && p.seenFrame != frame) Forget(p);
    if (input) Navigate(*input, world.GetClock().UnscaledTime());
    else ShowFocus(nullptr);
}

// ---------------------------------------------------------------- gamepad focus

namespace {

// The pad's push as one of the four directions, or zero.
glm::ivec2 PushDirection(const Input& input) {
    const float x = input.GetAxis(Input::HorizontalAxis, InputSource::Gamepad);
    const float y = input.GetAxis(Input::VerticalAxis, InputSource::Gamepad);
    if (std::max(std::abs(x), std::abs(y)) < UiSystem::kNavigateThreshold) return glm::ivec2(0);
    if (std::abs(x) >= std::abs(y)) return {x > 0.0f ? 1 : -1, 0};
    return {0, y > 0.0f ? 1 : -1};
}

} // namespace

void UiSystem::ShowFocus(Selectable* focus) {
    if (m_Focus && m_Focus != focus) m_Focus->m_Focused = false;
    if (focus != m_Focus) m_FocusFrames = 0;
    m_Focus = focus;
    m_FocusShown = focus != nullptr;
    if (focus) focus->m_Focused = true;
}

bool UiSystem::IsReachable(const Selectable& selectable) {
    if (!selectable.IsActiveAndEnabled() || selectable.IsDestroyPending() || !selectable.IsInteractable()) return false;
    const UiRect* rect = UiRect::Of(selectable.GetGameObject());
    if (!rect || !rect->RootCanvas()) return false;
    // A control scaled to nothing (a box rolled up) is out of reach, even though its edge is hit.
    const Rect screenRect = rect->ScreenRect();
    if (screenRect.width < 1.0f || screenRect.height < 1.0f) return false;
    const glm::vec2 centre = screenRect.Centre();
    if (!Rect{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y}.Contains(centre)) return false;
    return ReceiverOf(RaycastHits(centre)) == &selectable.GetGameObject();
}

bool UiSystem::IsFocusable(const Selectable& selectable) {
    if (selectable.navigation != SelectableNavigation::Automatic) return false;
    if (CanvasGroup::EffectiveAlpha(selectable.GetGameObject()) <= 0.01f) return false;
    return IsReachable(selectable);
}

void UiSystem::CollectFocusable() {
    m_Focusable.clear();
    for (Selectable* selectable : m_Selectables)
        if (IsFocusable(*selectable))
            m_Focusable.push_back({selectable, UiRect::Of(selectable->GetGameObject())->ScreenRect()});
}

Selectable* UiSystem::FocusableInDirection(glm::ivec2 direction) const {
    const Focusable* from = nullptr;
    for (const Focusable& f : m_Focusable)
        if (f.selectable == m_Focus) from = &f;
    if (!from) return nullptr;
    const glm::vec2 dir(direction);
    const glm::vec2 origin = from->rect.Centre();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (const Focusable& f : m_Focusable) {
        if (&f == from) continue;
        const glm::vec2 d = f.rect.Centre() - origin;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along < 1.0f) continue;  // not that way (or level with it)
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = f.selectable;
            bestScore = score;
        }
    }
    return best;
}

void UiSystem::PadClick(Selectable& selectable) {
    const UiRect* rect = UiRect::Of(selectable.GetGameObject());
    PointerEvent e;
    e.pointerId = kPadPointerId;
    e.position = e.pressPosition = rect ? rect->ScreenRect().Centre() : glm::vec2(0.0f);
    Dispatch(selectable.GetGameObject(), [&](UiBehaviour& b) { b.OnPointerClick(e); });
}

bool UiSystem::PressPadShortcut(Input& input) {
    Selectable* target = nullptr;
    for (Selectable* selectable : m_Selectables) {
        if (selectable->m_PadButtonIds.size() != selectable->padButtons.size()) {
            // Set by code after it registered: resolved once here.
            selectable->m_PadButtonIds.clear();
            for (const std::string& name : selectable->padButtons)
                selectable->m_PadButtonIds.push_back(input.Button(name));
        }
        for (ButtonId button : selectable->m_PadButtonIds)
            if (input.GetButtonDown(button, InputSource::Gamepad) && IsReachable(*selectable)) target = selectable;
        if (target) break;
    }
    if (!target) return false;
    PadClick(*target);
    return true;
}

void UiSystem::Navigate(Input& input, double now) {
    if (input.LastDevice() != InputDevice::Gamepad) {
        ShowFocus(nullptr);
        m_NavDirection = glm::ivec2(0);
        return;
    }
    // The press may open, close or change screens: the focus is looked for afresh next frame.
    if (PressPadShortcut(input)) {
        ShowFocus(nullptr);
        return;
    }
    CollectFocusable();
    Selectable* focus = nullptr;
    for (const Focusable& f : m_Focusable)
        if (f.selectable == m_Focus) focus = m_Focus;
    if (!focus) {
        // Reading order: the top-most control, the left-most of a row.
        const Focusable* first = nullptr;
        for (const Focusable& f : m_Focusable) {
            const glm::vec2 c = f.rect.Centre(), best = first ? first->rect.Centre() : glm::vec2(0.0f);
            if (!first || c.y > best.y + 1.0f || (std::abs(c.y - best.y) <= 1.0f && c.x < best.x)) first = &f;
        }
        focus = first ? first->selectable : nullptr;
    }
    ShowFocus(focus);
    if (!focus) return;

    const glm::ivec2 push = PushDirection(input);
    bool move = false;
    if (push == glm::ivec2(0)) {
        m_NavDirection = push;
    } else if (push != m_NavDirection) {
        m_NavDirection = push;
        m_NavRepeatAt = now + kRepeatDelay;
        // A push that brings the focus up only shows where it is.
        move = m_FocusFrames > 0;
    } else if (now >= m_NavRepeatAt) {
        m_NavRepeatAt = now + kRepeatInterval;
        move = true;
    }
    if (move && !focus->OnNavigate(push))
        if (Selectable* next = FocusableInDirection(push)) ShowFocus(next);

    if (m_FocusFrames > 0 && input.GetButtonDown(Input::SubmitButton, InputSource::Gamepad) && m_Focus == focus) {
        ++m_FocusFrames;
        PadClick(*focus);
        return;
    }
    ++m_FocusFrames;
}

bool UiSystem::IsPointerOverUI(int pointerId) const {
    for (const Pointer& p : m_Pointers)
        if (p.inUse && p.id == pointerId) return p.over;
    return false;
}

// ---------------------------------------------------------------- drawing

void UiSystem::Paint(UiDrawList& list, RenderSystem* render) {
    UiRect::InvalidateLayout();
    SortCanvases();
    auto visit = [&list, render](GameObject&, UiRect* rect, const GroupState& state) {
        // Under a group of alpha 0 nothing draws, but a nested canvas further down may start over.
        if (state.chainAlpha <= 0.0f || !rect) return true;
        Graphic* graphic = rect->GetParts().graphic;
        if (!Usable(graphic)) return true;
        const Color& tint = graphic->Tint();
        Color c{graphic->color.r * tint.r, graphic->color.g * tint.g, graphic->color.b * tint.b,
                graphic->color.a * tint.a * state.alpha};
        if (c.a <= 0.0f) return true;
        graphic->Paint(list, rect->ScreenRect(), rect->PixelScale(), c, render);
        return true;
    };
    for (Canvas* canvas : m_Sorted) Walk(canvas->GetGameObject(), GroupState{}, true, visit);
    PaintFocus(list);
}

void UiSystem::PaintFocus(UiDrawList& list) const {
    const Selectable* focus = Focused();
    const UiRect* rect = focus ? UiRect::Of(focus->GetGameObject()) : nullptr;
    if (!rect || !focus->IsActiveAndEnabled()) return;
    // A light band inside a dark one reads on dark and light backgrounds alike; it sits just outside
    // the control so its own picture and label stay as they are.
    const float scale = std::max(rect->PixelScale().x, 0.25f);
    const float band = std::max(4.0f, 7.0f * scale);
    const float gap = 4.0f * scale;
    const Rect r = rect->ScreenRect();
    auto ring = [&list](const Rect& outer, float width, const Color& color) {
        list.DrawRect({outer.x, outer.y, outer.width, width}, color);
        list.DrawRect({outer.x, outer.y + outer.height - width, outer.width, width}, color);
        list.DrawRect({outer.x, outer.y + width, width, outer.height - 2.0f * width}, color);
        list.DrawRect({outer.x + outer.width - width, outer.y + width, width, outer.height - 2.0f * width}, color);
    };
    const float inner = gap + band, outer = inner + band;
    ring({r.x - outer, r.y - outer, r.width + 2.0f * outer, r.height + 2.0f * outer}, band,
         Color{0.227f, 0.141f, 0.094f, 0.95f});
    ring({r.x - inner, r.y - inner, r.width + 2.0f * inner, r.height + 2.0f * inner}, band, Color{1.0f, 1.0f, 1.0f, 1.0f});
}

void UiSystem::LateFrame(World&) {
    // After the per-frame and late calls, before any drawing: this frame's drawing shows the states.
    for (size_t i = 0; i < m_Selectables.size(); ++i) m_Selectables[i]->RefreshVisual();
}

void UiSystem::Render(World& world) {
    RenderSystem* render = world.Service<RenderSystem>();
    if (render == m_OverlayHost) return;
    // A new renderer (or none): the old one, if it still lives, is no longer the world's.
    m_OverlayHost = render;
    m_OverlayId = 0;
    if (render) m_OverlayId = render->AddOverlay([this, render](UiDrawList& list) { Paint(list, render); });
}

} // namespace engine
