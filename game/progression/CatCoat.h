// Dresses a copy of the cat model in another coat, so the store can show several cats from one model.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

/// When created, every mesh below its object painted in one of the model's own coat colours (fur,
/// stripes, chest and paws) is repainted in the matching colour given here. Eyes, nose and ears'
/// insides keep theirs. A colour left at the model's own value changes nothing.
class CatCoat : public engine::Component {
public:
    // The model's own coat, as the cat prefab paints it.
    static constexpr engine::Color kModelFur{0xE0 / 255.0f, 0x8A / 255.0f, 0x3C / 255.0f, 1.0f};
    static constexpr engine::Color kModelStripes{0xB8 / 255.0f, 0x61 / 255.0f, 0x2A / 255.0f, 1.0f};
    static constexpr engine::Color kModelBelly{0xF6 / 255.0f, 0xE7 / 255.0f, 0xCF / 255.0f, 1.0f};

    engine::Color Fur = kModelFur;
    engine::Color Stripes = kModelStripes;
    engine::Color Belly = kModelBelly;

    void Awake() override;

    /// Repaints every mesh below `root` that carries one of the model's own coat colours.
    static void Paint(engine::GameObject& root, const engine::Color& fur, const engine::Color& stripes,
                      const engine::Color& belly);
};

} // namespace game
