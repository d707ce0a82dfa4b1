// What every fuzz target shares: the input as text, and a quiet log (the targets feed millions of bad
// files; their messages are expected, only a crash, hang or sanitizer report is a finding).
#pragma once
#include "engine/core/Log.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

inline std::string_view Text(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzing
