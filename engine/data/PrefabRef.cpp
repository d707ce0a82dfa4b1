/*
 * Reads and writes a prefab name as a JSON text or null, queuing each name read for a check that
 * the prefab can be loaded.
 */
#include "engine/data/PrefabRef.h"
#include <nlohmann/json.hpp>

namespace engine {

bool FieldCodec<PrefabRef>::Read(const nlohmann::json& j, PrefabRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.name.clear();
        return true;
    }
    if (!j.is_string() || j.get<std::string>().empty()) return ctx.Fail("expected the name of a prefab or null, found " + j.dump());
    out.name = j.get<std::string>();
    // The check runs in SceneLoader::ResolveFixups, after the objects are built.
    ctx.AddPrefabCheck(out.name);
    return true;
}

void FieldCodec<PrefabRef>::Write(const PrefabRef& p, nlohmann::json& out) {
    if (p.IsSet()) out = p.name;
    else out = nullptr;
}

} // namespace engine
