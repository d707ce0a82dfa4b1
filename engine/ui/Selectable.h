// Base of the UI controls a player operates (buttons, sliders, toggles): the interactable flag and the colour states.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/reflect/FieldCodec.h"
#include "engine/ui/UiBehaviour.h"
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

class Graphic;
class UiSystem;

enum class SelectableTransition : uint8_t { None, ColorTint };

template <>
struct EnumNames<SelectableTransition> {
    static constexpr std::array<std::string_view, 2> names{"None", "ColorTint"};
};

/// Designer fields: "interactable", "targetGraphic" (the graphic that shows the state; empty: the
/// graphic on the same object), "transition" ("None" or "ColorTint") and the tints "normalColor",
/// "highlightedColor", "pressedColor", "disabledColor". The tint multiplies the target graphic's own
/// colour and changes at once (no fade). It is refreshed by the UI system once a frame, before
/// drawing.
class Selectable : public UiBehaviour {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Color normalColor = Color::White();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};

    void SetInteractable(bool on) { interactable = on; }
    /// Its own flag and every enclosing canvas group's (up to one that ignores its parents), now.
    bool IsInteractable() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;

    /// Pointers over it / holding it down now.
    bool IsHighlighted() const { return m_Hovering > 0; }
    bool IsPressed() const { return m_Pressing > 0 && m_Hovering > 0; }

    /// Brings the tint (and what subclasses show) up to date; the UI system calls it every frame.
    virtual void RefreshVisual();

protected:
    Selectable() = default;

private:
    friend class UiSystem;
    UiSystem* m_System = nullptr;
    int m_Hovering = 0;
    int m_Pressing = 0;
};

} // namespace engine
