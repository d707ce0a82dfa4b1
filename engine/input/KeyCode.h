// Engine-owned key codes and the names input scripts and settings use for them.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// A key of the keyboard (or the device key it stands for: Escape is the phone's back key). Devices
/// translate their own codes into these, so nothing above the platform layer sees a device's codes.
enum class KeyCode : uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash,
    BackQuote,
    Count
};

inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::Count);

/// The key a name stands for, ignoring case: "Escape", "F1", "Space", "A", "0", "Up", "LeftShift"...
/// A few common spellings are accepted too ("Esc", "Enter", "UpArrow", "Alpha0"). Empty for an
/// unknown name and for "None".
std::optional<KeyCode> KeyFromName(std::string_view name);

/// The canonical name of a key, which KeyFromName reads back to the same key; "None" (which names no
/// key) for KeyCode::None and out-of-range values.
std::string_view KeyName(KeyCode key);

} // namespace engine
