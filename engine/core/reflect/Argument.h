// The one argument an operation called from a scene event list or a delayed call may take.
#pragma once
#include "engine/core/Ref.h"
#include <cstdint>
#include <string>

namespace engine {

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

const char* ArgKindName(ArgKind kind);

struct Argument {
    ArgKind kind = ArgKind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    Ref<Object> objectValue;
};

} // namespace engine
