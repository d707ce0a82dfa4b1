#include "game/props/Hitting.h"
#include "engine/data/Registry.h"

namespace game {

engine::Ref<Hitting> Hitting::instance;

void Hitting::Start() { instance = this; }

PURRVALE_REGISTER(Hitting) { type.Field("Hit", &Hitting::Hit); }

} // namespace game
