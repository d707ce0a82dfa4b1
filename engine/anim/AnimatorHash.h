// Name hashing for animation parameters, states and tags: names become ids once, ids are compared per frame.
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

/// 32-bit FNV-1a of the bytes of `name`, as a signed id. Never 0 for any name (the empty name included),
/// so 0 can stand for "no state".
constexpr int AnimatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    if (h == 0) h = 1;
    return static_cast<int>(h);
}

} // namespace engine
