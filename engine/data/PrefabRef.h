// A designer field naming a prefab that game code copies at run time (a missile, an explosion).
#pragma once
#include "engine/core/reflect/FieldCodec.h"
#include <string>

namespace engine {

/// Written in scene files as the prefab's name ("Missile") or null for none; the loader checks that
/// `prefabs/NAME.json` can be read, so a misspelt name is an error of the file that names it.
struct PrefabRef {
    std::string name;
    bool IsSet() const { return !name.empty(); }
};

template <>
struct FieldCodec<PrefabRef> {
    static constexpr const char* kName = "prefab";
    static bool Read(const nlohmann::json& j, PrefabRef& out, ReadContext& ctx);
    static void Write(const PrefabRef& p, nlohmann::json& out);
};

} // namespace engine
