/*
 * Registers the pet's input reader with the designer fields it inherits from InputReader.
 */
#include "game/character/PetControllerInputManager.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

PURRVALE_REGISTER(PetControllerInputManager) {
    PetControllerInputManager::RegisterFields(type);
}

} // namespace game
