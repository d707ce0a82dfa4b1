// Base of the UI controls a player operates (buttons, sliders, toggles): the interactable flag and the colour states.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/reflect/FieldCodec.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBehaviour.h"
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Graphic;
class UiSystem;

enum class SelectableTransition : uint8_t { None, ColorTint };

template <>
struct EnumNames<SelectableTransition> {
    static constexpr std::array<std::string_view, 2> names{"None", "ColorTint"};
};

/// Whether a gamepad's focus can land on the control ("None" for in-game buttons the pad has buttons of
/// its own for).
enum class SelectableNavigation : uint8_t { Automatic, None };

template <>
struct EnumNames<SelectableNavigation> {
    static constexpr std::array<std::string_view, 2> names{"Automatic", "None"};
};

/// Designer fields: "interactable", "targetGraphic" (the graphic that shows the state; empty: the
/// graphic on the same object), "transition" ("None" or "ColorTint") and the tints "normalColor",
/// "highlightedColor", "pressedColor", "disabledColor". The tint multiplies the target graphic's own
/// colour and changes at once (no fade). It is refreshed by the UI system once a frame, before
/// drawing.
///
/// Gamepad fields: "navigation" ("Automatic" or "None", see UiSystem's focus) and "padButtons" (named
/// input buttons, such as "Cancel" or "Pause", that press it when a gamepad presses them while a tap
/// at its centre would reach it: a back button takes B, a pause button Start). The focus shows with
/// the highlighted tint.
class Selectable : public UiBehaviour {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Color normalColor = Color::White();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    SelectableNavigation navigation = SelectableNavigation::Automatic;
    std::vector<std::string> padButtons;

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
    /// The gamepad's focus is on it (see UiSystem::Focused).
    bool IsFocused() const { return m_Focused; }

    /// The focus was on it and the pad pushed `direction` (one of ±x, ±y, screen up +y): true when the
    /// control used the push itself (a slider steps its value) and the focus stays.
    virtual bool OnNavigate(glm::ivec2 direction);

    /// Brings the tint (and what subclasses show) up to date; the UI system calls it every frame.
    virtual void RefreshVisual();

protected:
    Selectable() = default;

private:
    friend class UiSystem;
    UiSystem* m_System = nullptr;
    bool m_Focused = false;
    std::vector<ButtonId> m_PadButtonIds;  // padButtons, resolved when it registers
    int m_Hovering = 0;
    int m_Pressing = 0;
};

} // namespace engine
