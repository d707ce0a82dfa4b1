/*
 * Converts dialogues and their lines between JSON and the game structs. Each Read checks that the
 * value is an object, rejects unknown keys, then reads the members one after another through
 * ReadKey, stopping at the first failure. Each Write puts out the same keys that its Read accepts,
 * so a new member has to be added to the known keys, the ReadKey chain and Write together.
 */
#include "game/cutscenes/Dialogues.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/scripting/ActionTrigger.h"
#include "game/scripting/HumanoidBehavior.h"
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Fails on the first key outside `known`, so a misspelt key is reported instead of silently
// leaving a default in place. The callers check for an object first, because key() throws when
// iterating anything else.
bool OnlyKnownKeys(const nlohmann::json& j, std::initializer_list<const char*> known, ReadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (ok) continue;
        std::string all;
        for (const char* k : known) all += (all.empty() ? "" : ", ") + std::string(k);
        return ctx.Fail("unknown key \"" + it.key() + "\" (known: " + all + ")");
    }
    return true;
}

/// Reads `key` into `out` when present, naming the key in a failure. Values are read in place: references are
/// fixed up where they are read.
template <class V>
bool ReadKey(const nlohmann::json& j, const char* key, V& out, ReadContext& ctx) {
    // An absent key counts as success and leaves `out` untouched, which is how the struct's
    // defaults survive. The check also protects the lookup below: operator[] on a const json must
    // not be given a missing key.
    if (!j.contains(key)) return true;
    if (FieldCodec<V>::Read(j[key], out, ctx)) return true;
    // Copied before the context is cleared, then reported again behind the key: a failure "X"
    // under "Focus" becomes "Focus: X".
    std::string inner = ctx.Error();
    ctx.ClearError();
    return ctx.Fail(std::string(key) + ": " + inner);
}
} // namespace

bool FieldCodec<game::Dialogue>::Read(const nlohmann::json& j, game::Dialogue& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a line {\"sentences\", \"Actions\", \"TriggerEvents\"}, found " + codec::Describe(j));
    // The && chain stops at the first failure, and members read before it keep their new values in
    // `out`.
    return OnlyKnownKeys(j, {"sentences", "Actions", "TriggerEvents"}, ctx) && ReadKey(j, "sentences", out.sentences, ctx) &&
           ReadKey(j, "Actions", out.Actions, ctx) && ReadKey(j, "TriggerEvents", out.TriggerEvents, ctx);
}

void FieldCodec<game::Dialogue>::Write(const game::Dialogue& d, nlohmann::json& out) {
    out = nlohmann::json{{"sentences", d.sentences}, {"Actions", codec::WriteValue(d.Actions)}, {"TriggerEvents", codec::WriteValue(d.TriggerEvents)}};
}

bool FieldCodec<game::Dialogues>::Read(const nlohmann::json& j, game::Dialogues& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a dialogue {\"Human\", \"dialogue\", \"Focus\", ...}, found " + codec::Describe(j));
    return OnlyKnownKeys(j, {"Human", "AtEndDefaultState", "dialogue", "DialogueEndEvent", "Focus", "FiledOfview", "BlendModeStart",
                             "BlendModeEnd"},
                         ctx) &&
           ReadKey(j, "Human", out.Human, ctx) && ReadKey(j, "AtEndDefaultState", out.AtEndDefaultState, ctx) &&
           ReadKey(j, "dialogue", out.dialogue, ctx) && ReadKey(j, "DialogueEndEvent", out.DialogueEndEvent, ctx) &&
           ReadKey(j, "Focus", out.Focus, ctx) && ReadKey(j, "FiledOfview", out.FiledOfview, ctx) &&
           ReadKey(j, "BlendModeStart", out.BlendModeStart, ctx) && ReadKey(j, "BlendModeEnd", out.BlendModeEnd, ctx);
}

void FieldCodec<game::Dialogues>::Write(const game::Dialogues& d, nlohmann::json& out) {
    // Members equal to their defaults are written too.
    out = nlohmann::json{{"Human", codec::WriteValue(d.Human)},
                         {"AtEndDefaultState", d.AtEndDefaultState},
                         {"dialogue", codec::WriteValue(d.dialogue)},
                         {"DialogueEndEvent", codec::WriteValue(d.DialogueEndEvent)},
                         {"Focus", codec::WriteValue(d.Focus)},
                         {"FiledOfview", d.FiledOfview},
                         {"BlendModeStart", codec::WriteValue(d.BlendModeStart)},
                         {"BlendModeEnd", codec::WriteValue(d.BlendModeEnd)}};
}

} // namespace engine
