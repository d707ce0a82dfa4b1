// The cut-scenes of the house scene, by their index in the timeline manager's list.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {
template <class E>
struct EnumNames;
}

namespace game {

enum class Cutscene : int32_t {
    Level1 = 0,
    LEVEL01 = 1,
};

} // namespace game

template <>
struct engine::EnumNames<game::Cutscene> {
    static constexpr std::array<std::string_view, 2> names{"Level1", "LEVEL01"};
};
