/*
 * Answers three questions about a UI object: how opaque it is, whether it takes input and whether
 * pointers can hit it. Each answer comes from the same walk from the object up through its
 * parents, and differs only in what it takes from each group. Nothing is cached, so a changed
 * field counts from the next call.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

const CanvasGroup* GroupOf(const GameObject& object) {
    if (const UiRect* rect = UiRect::Of(object)) return rect->GetParts().group;
    return object.GetComponent<CanvasGroup>();
}

// Calls `visit` with each enclosing group that counts, nearest first, up to one that ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit&& visit) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const CanvasGroup* group = GroupOf(*o);
        // A disabled group is passed over whole, so its ignoreParentGroups does not end the walk
        // either.
        if (!group || !group->IsActiveAndEnabled()) continue;
        if (!visit(*group)) return;
        if (group->ignoreParentGroups) return;
    }
}

} // namespace

float CanvasGroup::Alpha() const { return Mathf::Clamp01(alpha); }

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float product = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25.
        product *= g.Alpha();
        return true;
    });
    return product;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allowed = true;
    // The assignment is also the visitor's return value, so the first group that says no ends the
    // walk with false.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

PURRVALE_REGISTER(CanvasGroup) {
    type.Field("alpha", &CanvasGroup::alpha);
    type.Field("interactable", &CanvasGroup::interactable);
    type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    type.Operation("SetAlpha", &CanvasGroup::SetAlpha);
}

} // namespace engine
