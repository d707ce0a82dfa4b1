// A UI slider: a value between a minimum and a maximum, shown by a fill and a handle, set by dragging.
#pragma once
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include "engine/ui/Selectable.h"
#include <array>
#include <glm/vec2.hpp>
#include <string_view>

namespace engine {

class UiRect;
template <class T>
class TypeBuilder;

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array<std::string_view, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

/// Designer fields: those of Selectable, "minValue", "maxValue", "wholeNumbers", "value",
/// "onValueChanged" (an event list; listeners read Value()), "fillRect" (its anchors are set to
/// span the filled part), "handleRect" (its anchors are set to the value's place) and "direction".
///
/// Setting the value clamps it to [min, max] and, with whole numbers, rounds it (half to even);
/// onValueChanged fires only when the stored value changes. Reading returns the clamped, rounded
/// value. Changing min, max or whole numbers applies the rule to the stored value again, which may
/// fire the event. Pressing and dragging sets the value from the pointer's place along the handle's
/// parent rectangle (else the fill's parent, else its own).
class Slider : public Selectable {
public:
    EventList onValueChanged;
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;

    float Value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float MinValue() const { return m_MinValue; }
    float MaxValue() const { return m_MaxValue; }
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);
    /// Where the value sits between min and max, 0..1 (0 when they are equal).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void RefreshVisual() override;
    /// A push along the slider steps its value by a tenth of the range (1 with whole numbers).
    bool OnNavigate(glm::ivec2 direction) override;

    static void Describe(TypeBuilder<Slider>& type);

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 position);

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
};

} // namespace engine
