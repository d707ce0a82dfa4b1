/*
 * Schedules NOW by its registered name from Start; NOW deactivates the component's own object.
 */
#include "game/scenes/load.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"

namespace game {

void load::Start() { Invoke("NOW", kDelay); }

void load::NOW() { GetGameObject().SetActive(false); }

PURRVALE_REGISTER(load) { type.Operation("NOW", &load::NOW); }

} // namespace game
