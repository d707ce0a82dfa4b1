// Fuzz target: an input script, read and then played for ten seconds against a real Input with UI
// paths that resolve to a point.
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzzing::Text(data, size);
    std::string error;
    std::optional<engine::InputScript> script = engine::InputScript::Parse(text, "fuzz.txt", error);
    if (!script) return 0;
    engine::Input input;
    script->SetErrorHandler([](std::string_view) {});
    script->SetWarningHandler([](std::string_view) {});
    script->SetUiPointResolver([](std::string_view path) -> std::optional<glm::vec2> {
        if (path.empty() || path.front() == 'X') return std::nullopt;
        return glm::vec2(static_cast<float>(path.size()) * 10.0f, 100.0f);
    });
    for (int frame = 0; frame < 600 && !script->QuitRequested(); ++frame) {
        input.BeginFrame();
        script->Update(frame / 60.0, input);
    }
    return 0;
}
