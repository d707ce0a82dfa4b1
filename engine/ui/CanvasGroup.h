// Fades, disables and lets pointers through a whole UI subtree at once.
#pragma once
#include "engine/core/Component.h"

namespace engine {

/// Designer fields: "alpha" (0..1; multiplies the alpha of everything under it), "interactable"
/// (false: buttons, sliders and toggles under it take no input, though they still stop pointers),
/// "blocksRaycasts" (false: nothing under it is hit by pointers, which go to what lies below) and
/// "ignoreParentGroups" (the groups above it stop counting here).
///
/// Effective alpha is the product of the enclosing groups' alphas up to and including the first one
/// that ignores its parents. Alpha 0 hides but still takes pointer hits. When any enclosing group has
/// alpha 0, the subtree is not drawn at all, even under a group that ignores its parents, unless a
/// nested canvas starts a new tree. Only groups that are active and enabled count.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void SetAlpha(float a) { alpha = a; }
    /// `alpha` clamped to 0..1.
    float Alpha() const;

    /// The product of this object's enclosing groups, as the rule above says: true / 1 when none.
    static float EffectiveAlpha(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
};

} // namespace engine
