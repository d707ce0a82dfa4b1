/*
 * Recolours a model by comparing each renderer's present colour with the three model colours.
 * Awake applies the fields once, while Paint keeps no state and works on whichever root it is
 * given.
 */
#include "game/progression/CatCoat.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/MeshRenderer.h"
#include <cmath>
#include <vector>

namespace game {

namespace {
// Colours come from 8-bit file values: anything within half a step is the same colour.
bool Same(const engine::Color& a, const engine::Color& b) {
    // Half a step is about 0.00196, while neighbouring 8-bit values lie about 0.00392 apart and so
    // stay distinct. Alpha is not compared.
    constexpr float kTolerance = 0.5f / 255.0f;
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance;
}
} // namespace

void CatCoat::Awake() { Paint(GetGameObject(), Fur, Stripes, Belly); }

void CatCoat::Paint(engine::GameObject& root, const engine::Color& fur, const engine::Color& stripes,
                    const engine::Color& belly) {
    std::vector<engine::MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* renderer : renderers) {
        // The chain repaints a mesh at most once, so a new fur colour equal to the model's stripes
        // is not then taken for stripes.
        if (Same(renderer->color, kModelFur)) renderer->color = fur;
        else if (Same(renderer->color, kModelStripes)) renderer->color = stripes;
        else if (Same(renderer->color, kModelBelly)) renderer->color = belly;
    }
}

PURRVALE_REGISTER(CatCoat) {
    type.Field("Fur", &CatCoat::Fur);
    type.Field("Stripes", &CatCoat::Stripes);
    type.Field("Belly", &CatCoat::Belly);
}

} // namespace game
