/*
 * Translates between key names and KeyCode values through one table, KeyNames, which both
 * directions scan from the top. KeyFromName returns the key of the first spelling that matches
 * without regard to case, while KeyName returns the first entry that has the given key, so the
 * order of entries decides which spelling is canonical. A compile-time check ties the table to the
 * enum: a key added without a name stops the build.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {
namespace {

struct KeyNameEntry {
    std::string_view name;
    KeyCode key;
};

// The first entry of a key is its canonical name; later ones are accepted spellings.
constexpr KeyNameEntry KeyNames[] = {
    {"None", KeyCode::None},
    {"A", KeyCode::A}, {"B", KeyCode::B}, {"C", KeyCode::C}, {"D", KeyCode::D}, {"E", KeyCode::E},
    {"F", KeyCode::F}, {"G", KeyCode::G}, {"H", KeyCode::H}, {"I", KeyCode::I}, {"J", KeyCode::J},
    {"K", KeyCode::K}, {"L", KeyCode::L}, {"M", KeyCode::M}, {"N", KeyCode::N}, {"O", KeyCode::O},
    {"P", KeyCode::P}, {"Q", KeyCode::Q}, {"R", KeyCode::R}, {"S", KeyCode::S}, {"T", KeyCode::T},
    {"U", KeyCode::U}, {"V", KeyCode::V}, {"W", KeyCode::W}, {"X", KeyCode::X}, {"Y", KeyCode::Y},
    {"Z", KeyCode::Z},
    {"0", KeyCode::Alpha0}, {"1", KeyCode::Alpha1}, {"2", KeyCode::Alpha2}, {"3", KeyCode::Alpha3},
    {"4", KeyCode::Alpha4}, {"5", KeyCode::Alpha5}, {"6", KeyCode::Alpha6}, {"7", KeyCode::Alpha7},
    {"8", KeyCode::Alpha8}, {"9", KeyCode::Alpha9},
    {"Alpha0", KeyCode::Alpha0}, {"Alpha1", KeyCode::Alpha1}, {"Alpha2", KeyCode::Alpha2},
    {"Alpha3", KeyCode::Alpha3}, {"Alpha4", KeyCode::Alpha4}, {"Alpha5", KeyCode::Alpha5},
    {"Alpha6", KeyCode::Alpha6}, {"Alpha7", KeyCode::Alpha7}, {"Alpha8", KeyCode::Alpha8},
    {"Alpha9", KeyCode::Alpha9},
    {"F1", KeyCode::F1}, {"F2", KeyCode::F2}, {"F3", KeyCode::F3}, {"F4", KeyCode::F4},
    {"F5", KeyCode::F5}, {"F6", KeyCode::F6}, {"F7", KeyCode::F7}, {"F8", KeyCode::F8},
    {"F9", KeyCode::F9}, {"F10", KeyCode::F10}, {"F11", KeyCode::F11}, {"F12", KeyCode::F12},
    {"Space", KeyCode::Space},
    {"Return", KeyCode::Return}, {"Enter", KeyCode::Return},
    {"Escape", KeyCode::Escape}, {"Esc", KeyCode::Escape}, {"Back", KeyCode::Escape},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Delete", KeyCode::Delete},
    {"Insert", KeyCode::Insert},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown},
    {"Up", KeyCode::Up}, {"UpArrow", KeyCode::Up},
    {"Down", KeyCode::Down}, {"DownArrow", KeyCode::Down},
    {"Left", KeyCode::Left}, {"LeftArrow", KeyCode::Left},
    {"Right", KeyCode::Right}, {"RightArrow", KeyCode::Right},
    {"LeftShift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl}, {"LeftCtrl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl}, {"RightCtrl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},
    {"RightAlt", KeyCode::RightAlt},
    {"Minus", KeyCode::Minus},
    {"Equals", KeyCode::Equals},
    {"LeftBracket", KeyCode::LeftBracket},
    {"RightBracket", KeyCode::RightBracket},
    {"Backslash", KeyCode::Backslash},
    {"Semicolon", KeyCode::Semicolon},
    {"Quote", KeyCode::Quote},
    {"Comma", KeyCode::Comma},
    {"Period", KeyCode::Period},
    {"Slash", KeyCode::Slash},
    {"BackQuote", KeyCode::BackQuote},
};

// Folds ASCII letters alone and ignores the locale: 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
// Digits, punctuation and UTF-8 bytes pass through unchanged.
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Without this test the loop would read past the end of a shorter b.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Every key needs a canonical name, or KeyName could not be read back.
constexpr bool EveryKeyNamed() {
    for (int k = 0; k < KeyCodeCount; ++k) {
        bool found = false;
        // The cast can be compared with a counter because the enum has no explicit values: it
        // counts up from None = 0, and Count is the loop's limit.
        for (const KeyNameEntry& entry : KeyNames) found = found || static_cast<int>(entry.key) == k;
        if (!found) return false;
    }
    return true;
}
static_assert(EveryKeyNamed(), "a KeyCode has no entry in KeyNames");

} // namespace

// The text "none" fits the first entry, but that entry is skipped, so the result is empty, as it
// is for "". The name "esc" passes over "Escape" by its length and matches "Esc", giving
// KeyCode::Escape. A spelling listed under two keys would give the earlier one.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (const KeyNameEntry& entry : KeyNames)
        if (entry.key != KeyCode::None && EqualsIgnoringCase(entry.name, name)) return entry.key;
    return std::nullopt;
}

// For KeyCode::Return the scan stops at "Return" before it gets to "Enter". The view points at a
// string literal, so it stays valid for the whole run.
std::string_view KeyName(KeyCode key) {
    for (const KeyNameEntry& entry : KeyNames)
        if (entry.key == key) return entry.name;
    // Reached for Count and for values cast from numbers beyond it.
    return "None";
}

} // namespace engine
