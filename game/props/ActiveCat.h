// Dresses the house cat in the coat of the cat chosen in the pet store.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include <vector>

namespace game {

/// One coat per cat of the store, in the store's order: fur, stripes and belly colours, written in
/// the scene as `{"Fur": "#RRGGBB", "Stripes": "#RRGGBB", "Belly": "#RRGGBB"}`.
struct CatCoatColours {
    engine::Color Fur;
    engine::Color Stripes;
    engine::Color Belly;
};

/// At start, reads the chosen cat ("catbought", 0 when absent) and repaints the model below its
/// object in that cat's coat. A choice with no coat in the list (a save from a bigger store) keeps
/// the first coat rather than reading past the list.
class ActiveCat : public engine::Component {
public:
    std::vector<CatCoatColours> Mat;

    void Start() override;
};

} // namespace game
