// The root of a UI tree: drawn over the scene in screen space, scaled from a reference resolution to the screen.
#pragma once
#include "engine/core/Component.h"
#include <cstdint>
#include <glm/vec2.hpp>

namespace engine {

class UiSystem;

/// Designer fields: "sortingOrder" (canvases with a higher order draw later, on top, and get
/// pointers first), "referenceResolution" (default 1920 x 1080: the screen size the layout was made
/// for) and "matchWidthOrHeight" (0: scale with the width, 1: with the height, between: blended in
/// log space; default 0.5; used only by the "MatchWidthOrHeight" mode) and "screenMatchMode":
/// "Expand" (the default: scale by the smaller of the two ratios, so the whole reference area stays
/// on screen at every shape and the canvas grows along the longer side: a 4:3 tablet is not cropped
/// at the sides, a 21:9 phone does not stretch its rows) or "MatchWidthOrHeight".
///
/// A canvas under another canvas is not a root: it is laid out, drawn and hit as part of the outer
/// one (its own sorting order is not used), and an ancestor group's alpha of 0 does not stop its
/// drawing. Root canvases register with the world's UiSystem while enabled.
class Canvas : public Component {
public:
    enum class ScreenMatchMode { Expand, MatchWidthOrHeight };

    int sortingOrder = 0;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;

    void OnEnable() override;
    void OnDisable() override;

    /// Screen pixels per canvas unit for the UI system's screen size.
    float ScaleFactor() const;
    /// The canvas's area in canvas units: the screen size divided by the scale factor.
    glm::vec2 Size() const;
    /// No ancestor has an enabled canvas.
    bool IsRootCanvas() const;

    /// The scale for a screen size: the widths' ratio and the heights' ratio blended in log space by
    /// `match` (clamped to 0..1); 1 when the reference is empty.
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
    /// The scale for a screen size in the given mode ("Expand": the smaller ratio; 1 when empty).
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, ScreenMatchMode mode, float match);

private:
    friend class UiSystem;
    UiSystem* m_System = nullptr;
    uint64_t m_Serial = 0;  // registration order: breaks ties of sorting order
};

} // namespace engine
