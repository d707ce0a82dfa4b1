#include "game/props/SpeedTriggers.h"
#include "engine/data/Registry.h"

namespace game {

PURRVALE_REGISTER(SpeedTriggers) { type.Base<DefaultSpeed>(); }

} // namespace game
