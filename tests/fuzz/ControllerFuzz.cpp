// Fuzz target: an animation controller file as its reader takes it, its clips from the shipped ones.
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimatorController.h"
#include "engine/data/SceneLoader.h"
#include "tests/fuzz/FuzzInput.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzzing::Text(data, size);
    static engine::AnimationLibrary clips(std::filesystem::path(PURRVALE_SOURCE_CONTENT) / "animation");
    nlohmann::json document;
    std::string error;
    if (!engine::ParseJsonText(text, "animation/Fuzz.controller.json", document, error)) return 0;
    auto controller = engine::AnimatorController::Parse(
        document, "Fuzz", "animation/Fuzz.controller.json",
        [](std::string_view name, std::string& clipError) { return clips.Clip(name, clipError); }, error);
    return 0;
}
