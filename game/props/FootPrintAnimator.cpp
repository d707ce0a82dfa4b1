/*
 * Runs waves of colour over a list of sprites with two coroutines that start each other. Start
 * collects the sprites and launches the first light pass; after that several passes can be walking
 * the same list at once, each at its own index.
 */
#include "game/props/FootPrintAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void FootPrintAnimator::Start() {
    std::vector<engine::SpriteRenderer*> sprites;
    GetGameObject().GetComponentsInChildren(sprites);
    Pair.clear();
    Pair.reserve(sprites.size());
    for (engine::SpriteRenderer* s : sprites) Pair.emplace_back(s);
    // Speed is read once here and handed from pass to pass, so changing it later does not alter
    // the waves.
    StartRoutine(LightPass(Speed));
}

// A sprite destroyed since start is skipped; the wave goes on over the others.
void FootPrintAnimator::Paint(size_t index, const engine::Color& color) {
    if (engine::SpriteRenderer* sprite = Pair[index].Get()) sprite->SetColor(color);
}

engine::Routine FootPrintAnimator::LightPass(float step) {
    for (size_t i = 0; i < Pair.size(); ++i) {
        // With NextRound at 8 and half-second steps, the colour pass sets out four seconds behind
        // this one. A NextRound that is negative or not below the sprite count is never met, and
        // no further wave follows.
        if (static_cast<int64_t>(i) == NextRound) StartRoutine(ColourPass(step));
        Paint(i, SecondaryColor);
        // The last sprite has no successor to restore it, so it stays in SecondaryColor until a
        // colour pass reaches it.
        if (i > 0) Paint(i - 1, MainColor);
        co_await engine::WaitSeconds(step);
    }
}

engine::Routine FootPrintAnimator::ColourPass(float step) {
    for (size_t i = 0; i < Pair.size(); ++i) {
        if (static_cast<int64_t>(i) == NextRound) StartRoutine(LightPass(step));
        Paint(i, MainColor);
        co_await engine::WaitSeconds(step);
    }
}

PURRVALE_REGISTER(FootPrintAnimator) {
    type.Field("MainColor", &FootPrintAnimator::MainColor);
    type.Field("SecondaryColor", &FootPrintAnimator::SecondaryColor);
    type.Field("Speed", &FootPrintAnimator::Speed);
    type.Field("NextRound", &FootPrintAnimator::NextRound);
}

} // namespace game
