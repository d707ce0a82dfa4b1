// Fuzz target: a scene or prefab file as the loader reads it, with the shipped prefabs and every
// component type of the game at hand.
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "tests/fuzz/FuzzInput.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzzing::Text(data, size);
    nlohmann::json document;
    std::string error;
    if (!engine::ParseJsonText(text, "scenes/Fuzz.json", document, error)) return 0;
    engine::World world;
    engine::SceneLoader loader(engine::ContentPaths(PURRVALE_SOURCE_CONTENT));
    engine::Scene& scene = world.CreateScene("Fuzz");
    std::vector<std::string> errors;
    loader.Build(document, "scenes/Fuzz.json", scene, nullptr, errors);
    world.Discard(scene);
    return 0;
}
