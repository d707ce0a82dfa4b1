/*
 * Registers a DefaultSpeed variant that differs by the profile it returns.
 */
#include "game/props/SpeedTriggers.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

PURRVALE_REGISTER(SpeedTriggers) { type.Base<DefaultSpeed>(); }

} // namespace game
