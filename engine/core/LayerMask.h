// The 32 object layers by name, and masks of them for ray casts, culling and contacts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask All() { return {~0u}; }
    /// Every layer but "Ignore Raycast" (2): what ray casts hit by default.
    static constexpr LayerMask DefaultRaycast() { return {~(1u << 2)}; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

class Layers {
public:
    /// The layer's number, or -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    /// The layer's name, empty when unnamed.
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
};

} // namespace engine
