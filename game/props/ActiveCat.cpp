/*
 * Repaints the model below an object at start in the coat whose index the save holds, and gives
 * coats their JSON form. The codec turns each coat object of a scene into an entry of Mat and
 * back; Start then picks one entry and passes its three colours to CatCoat::Paint. The
 * specialisation has to stand above the registration of Mat, which is where the codec is needed.
 */
#include "game/props/ActiveCat.h"
#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/core/reflect/Registry.h"
#include "game/progression/CatCoat.h"
#include "game/progression/SavedProgress.h"
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

template <>
struct FieldCodec<game::CatCoatColours> {
    static constexpr const char* kName = "cat coat";
    static bool Read(const nlohmann::json& j, game::CatCoatColours& out, ReadContext& ctx);
    static void Write(const game::CatCoatColours& c, nlohmann::json& out);
};

bool FieldCodec<game::CatCoatColours>::Read(const nlohmann::json& j, game::CatCoatColours& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a coat {\"Fur\", \"Stripes\", \"Belly\"}, found " + codec::Describe(j));
    // Begins with the model's own colours, so a key left out keeps that part as modelled. Filling
    // a local copy leaves out untouched when a later key fails.
    game::CatCoatColours read{game::CatCoat::kModelFur, game::CatCoat::kModelStripes, game::CatCoat::kModelBelly};
    for (auto it = j.begin(); it != j.end(); ++it) {
        Color* into = it.key() == "Fur" ? &read.Fur : it.key() == "Stripes" ? &read.Stripes : it.key() == "Belly" ? &read.Belly : nullptr;
        if (!into) return ctx.Fail("unknown key \"" + it.key() + "\" in a coat (keys: Fur, Stripes, Belly)");
        if (!FieldCodec<Color>::Read(it.value(), *into, ctx)) {
            // The message is copied before it is cleared, then reported again behind its key, as
            // in "Fur: ...".
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(it.key() + ": " + inner);
        }
    }
    out = read;
    return true;
}

void FieldCodec<game::CatCoatColours>::Write(const game::CatCoatColours& c, nlohmann::json& out) {
    out = nlohmann::json{{"Fur", codec::WriteValue(c.Fur)},
                         {"Stripes", codec::WriteValue(c.Stripes)},
                         {"Belly", codec::WriteValue(c.Belly)}};
}

} // namespace engine

namespace game {

void ActiveCat::Start() {
    int chosen = SavedProgress::CatBought();
    engine::Log::Info(std::to_string(chosen), this);
    if (Mat.empty()) return;
    // With three coats, a saved 3 or -1 becomes 0; the empty list has already returned, so entry 0
    // exists.
    if (chosen < 0 || chosen >= static_cast<int>(Mat.size())) chosen = 0;
    const CatCoatColours& coat = Mat[static_cast<size_t>(chosen)];
    CatCoat::Paint(GetGameObject(), coat.Fur, coat.Stripes, coat.Belly);
}

PURRVALE_REGISTER(ActiveCat) { type.Field("Mat", &ActiveCat::Mat); }

} // namespace game
