/*
 * Registers the player's input reader with its inherited fields; it adds none itself.
 */
#include "game/character/ControllerInputManager.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

PURRVALE_REGISTER(ControllerInputManager) {
    ControllerInputManager::RegisterFields(type);
}

} // namespace game
