// Lights the footprint sprites under its object one after the other, in waves that keep coming.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include <cstdint>
#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace game {

/// Two kinds of pass walk the footprints with one step every `Speed` seconds: a light pass paints
/// each one in `SecondaryColor` and puts the one before back to `MainColor`; a colour pass puts them
/// all back to `MainColor`. Each starts the other when it reaches step `NextRound`, so with N
/// footprints and `NextRound` < N a new wave starts every 2 x `NextRound` steps. Waves start only when
/// the component starts; deactivating the object ends them for good.
class FootPrintAnimator : public engine::Component {
public:
    engine::Color MainColor = engine::Color::White();
    engine::Color SecondaryColor = engine::Color::Clear();
    float Speed = 0.5f;
    int32_t NextRound = 8;
    /// Filled at start: the sprites of the object and its active descendants, in hierarchy order.
    std::vector<engine::Ref<engine::SpriteRenderer>> Pair;

    void Start() override;

private:
    engine::Routine LightPass(float step);
    engine::Routine ColourPass(float step);
    void Paint(size_t index, const engine::Color& color);
};

} // namespace game
