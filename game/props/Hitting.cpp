/*
 * Publishes the most recently started Hitting through a static reference, so other code can reach
 * its flag.
 */
#include "game/props/Hitting.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

engine::Ref<Hitting> Hitting::instance;

void Hitting::Start() { instance = this; }

PURRVALE_REGISTER(Hitting) { type.Field("Hit", &Hitting::Hit); }

} // namespace game
