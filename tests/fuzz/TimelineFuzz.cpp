// Fuzz target: a cut-scene timeline file as its reader takes it.
#include "engine/data/SceneLoader.h"
#include "engine/timeline/TimelineAsset.h"
#include "tests/fuzz/FuzzInput.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzzing::Text(data, size);
    nlohmann::json document;
    std::string error;
    if (!engine::ParseJsonText(text, "timelines/Fuzz.timeline.json", document, error)) return 0;
    auto timeline = engine::TimelineAsset::Parse(document, "Fuzz", "timelines/Fuzz.timeline.json", error);
    // A document can be valid JSON and still be refused, which leaves no timeline to ask. For an
    // accepted one the duration is worked out too, so odd but accepted values reach that code.
    if (timeline) (void)timeline->Duration();
    return 0;
}
