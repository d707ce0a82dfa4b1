/*
 * Keeps one table of 32 names, indexed by layer number, behind both lookups and SetName, so a
 * renamed layer is found under its new name at once.
 */
#include "engine/core/LayerMask.h"
#include <array>

namespace engine {
namespace {

std::array<std::string, 32>& Names() {
    // The built-in layers, then the game's own (its scenes refer to these by name or number).
    static std::array<std::string, 32> names = [] {
        // Slots not set here, such as 3, stay empty and count as unnamed.
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Player";
        n[9] = "Ground";
        n[10] = "Props";
        n[11] = "SmallProps";
        n[12] = "Characters";
        n[13] = "Triggers";
        return n;
    }();
    return names;
}

} // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& names = Names();
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= 32) return empty;
    // The reference points into the table, so a later SetName on this layer changes the text the
    // caller sees.
    return Names()[static_cast<size_t>(layer)];
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = std::move(name);
}

} // namespace engine
