// The mixer's two groups of sounds, each under its own player-set volume: background music and everything else.
#pragma once
#include "engine/data/FieldCodecs.h"
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class AudioBus : uint8_t { Effects, Music };

inline constexpr int kAudioBusCount = 2;

template <>
struct EnumNames<AudioBus> {
    static constexpr std::array<std::string_view, 2> names{"Effects", "Music"};
};

} // namespace engine
