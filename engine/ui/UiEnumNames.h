// Scene-file names of the 2D drawing enumerations that UI components expose as designer fields.
#pragma once
#include "engine/core/reflect/FieldCodec.h"
#include "engine/render/UiDrawList.h"
#include <array>
#include <string_view>

namespace engine {

// Names run row by row from the top, left to right within a row.
template <>
struct EnumNames<TextAlign> {
    // The stated size must match the list: a longer list does not compile, but a shorter one does
    // and leaves empty names at the end.
    static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// These strings are what scene files hold, so renaming one affects the scenes that use it.
template <>
struct EnumNames<TextEffect> {
    static constexpr std::array<std::string_view, 3> names{"None", "Outline", "Shadow"};
};

template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<std::string_view, 5> names{"Horizontal", "Vertical", "Radial90", "Radial180",
                                                           "Radial360"};
};

} // namespace engine
