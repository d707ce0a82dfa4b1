/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Pointer
 * positions arrive as a fraction of the track and gamepad pushes as a step; both go through
 * SetValue to Set, which clamps, stores, shows and announces the value. The anchors are derived
 * from the value and never read back, and RefreshVisual sets them again, so a direct change of
 * `direction` shows too.
 */
#include "engine/ui/Slider.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// An index into glm vectors (0 is x, 1 is y), so the same code serves both orientations.
int AxisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}

bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

} // namespace

float Slider::ClampValue(float v) const {
    float clamped = Mathf::Clamp(v, m_MinValue, m_MaxValue);
    if (m_WholeNumbers) clamped = Mathf::Round(clamped);
    return clamped;
}

float Slider::Value() const { return ClampValue(m_Value); }

void Slider::Set(float v, bool notify) {
    const float next = ClampValue(v);
    if (next == m_Value) return;
    m_Value = next;
    UpdateVisuals();
    // Last, so listeners find the new value stored and the anchors already moved.
    if (notify) onValueChanged.Invoke();
}

void Slider::SetMinValue(float v) {
    if (v == m_MinValue) return;
    m_MinValue = v;
    Set(m_Value, true);
    // Set returns early when the value survives, yet its place may have moved: 8 sits at 0.8 in
    // 0..10 but at 0.5 in 6..10.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (v == m_MaxValue) return;
    m_MaxValue = v;
    // Clamps the stored value again: 0.8 under a new maximum of 0.5 becomes 0.5 and fires the
    // event.
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    if (on == m_WholeNumbers) return;
    m_WholeNumbers = on;
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // A range without width has no fraction to compute.
    if (Mathf::Approximately(m_MinValue, m_MaxValue)) return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, Value());
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(m_MinValue, m_MaxValue, t)); }

bool Slider::OnNavigate(glm::ivec2 push) {
    const int axis = AxisOf(direction);
    const int along = push[axis];
    if (along == 0 || !IsInteractable()) return false;
    // A range of 0..50 steps by 5.
    const float step = m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) / 10.0f;
    SetValue(Value() + static_cast<float>(Reversed(direction) ? -along : along) * step);
    // True even at the end of the range, where the value cannot move further, so the focus stays
    // on the slider.
    return true;
}

// Writes the field directly instead of calling Set, so correcting a loaded value fires no event.
void Slider::Awake() {
    // A scene file's value may lie outside its range: store it as reading it would return it.
    m_Value = ClampValue(m_Value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = AxisOf(direction);
    const bool reversed = Reversed(direction);
    const float t = NormalizedValue();
    if (UiRect* fill = fillRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // The fill grows from the end where the minimum lies: at t = 0.3 it spans 0..0.3, or
        // 0.7..1 when reversed. Across the axis it keeps the full 0..1.
        if (reversed) lo[axis] = 1.0f - t;
        else hi[axis] = t;
        fill->SetAnchors(lo, hi);
    }
    if (UiRect* handle = handleRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // Both anchors meet at one point along the axis, so the handle is moved there and not
        // stretched.
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::RefreshVisual() {
    Selectable::RefreshVisual();
    UpdateVisuals();
}

void Slider::SetFromPointer(glm::vec2 position) {
    // The area the handle slides in, else the one the fill grows in, else the slider's own.
    auto parentRect = [](const UiRect* part) -> const UiRect* {
        const GameObject* parent = part ? part->GetGameObject().Parent() : nullptr;
        return parent ? UiRect::Of(*parent) : nullptr;
    };
    const UiRect* track = parentRect(handleRect.Get());
    if (!track) track = parentRect(fillRect.Get());
    if (!track) track = UiRect::Of(GetGameObject());
    if (!track) return;
    const Rect area = track->ScreenRect();
    const int axis = AxisOf(direction);
    const float length = area.Size()[axis];
    if (length <= 0.0f) return;
    float t = Mathf::Clamp01((position[axis] - area.Min()[axis]) / length);
    // The fraction was measured from the area's minimum edge: in a track from 40 to 140, a pointer
    // at 70 gives 0.3, or 0.7 when reversed.
    if (Reversed(direction)) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    // The press is counted even when the slider takes no input, so the later up finds its match.
    Selectable::OnPointerDown(e);
    if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    // Checked on every move, so a slider that stops being interactable during a drag stops
    // following the pointer.
    if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::Describe(TypeBuilder<Slider>& type) {
    type.Base<Selectable>();
    type.Field("minValue", &Slider::m_MinValue);
    type.Field("maxValue", &Slider::m_MaxValue);
    type.Field("wholeNumbers", &Slider::m_WholeNumbers);
    type.Field("value", &Slider::m_Value);
    type.Field("onValueChanged", &Slider::onValueChanged);
    type.Field("fillRect", &Slider::fillRect);
    type.Field("handleRect", &Slider::handleRect);
    type.Field("direction", &Slider::direction);
    type.Operation("SetValue", &Slider::SetValue);
}

PURRVALE_REGISTER(Slider) { Slider::Describe(type); }

} // namespace engine
