/*
 * Schedules Wait by its registered name on every enable, and Wait switches the object off.
 */
#include "game/scenes/ShopLoading.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"

namespace game {

void ShopLoading::OnEnable() { Invoke("Wait", kDelay); }

void ShopLoading::Wait() { GetGameObject().SetActive(false); }

PURRVALE_REGISTER(ShopLoading) { type.Operation("Wait", &ShopLoading::Wait); }

} // namespace game
