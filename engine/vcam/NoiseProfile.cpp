#include "engine/vcam/NoiseProfile.h"

namespace engine {

const NoiseProfile& NoiseProfile::Handheld() {
    // Mostly a slow wander of the aim, with a faint sway of the body: a person holding still.
    static const NoiseProfile profile{
        "Handheld",
        {{{{0.25f, 0.02f}}, {{0.31f, 0.02f}}, {}}},
        {{{{0.21f, 1.0f}, {0.57f, 0.3f}}, {{0.16f, 1.2f}, {0.48f, 0.35f}}, {{0.11f, 0.4f}}}},
    };
    return profile;
}

const NoiseProfile& NoiseProfile::Shake() {
    // Fast and strong on every axis; meant to be raised for a moment through the gains.
    static const NoiseProfile profile{
        "Shake",
        {{{{3.1f, 0.12f}, {8.3f, 0.05f}}, {{3.6f, 0.12f}, {9.1f, 0.05f}}, {{2.4f, 0.06f}}}},
        {{{{4.2f, 2.0f}, {10.3f, 0.8f}}, {{3.3f, 2.0f}, {9.7f, 0.8f}}, {{2.7f, 1.2f}}}},
    };
    return profile;
}

const std::array<std::string_view, 3>& NoiseProfile::BuiltInNames() {
    static const std::array<std::string_view, 3> names{"None", "Handheld", "Shake"};
    return names;
}

const NoiseProfile* NoiseProfile::Find(std::string_view name) {
    if (name == "Handheld") return &Handheld();
    if (name == "Shake") return &Shake();
    return nullptr;
}

} // namespace engine
