#include "game/character/PetControllerInputManager.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/character/PetGroundMechanics.h"
#include "game/character/InputReaderSteps.h"

namespace game {

void PetControllerInputManager::AddUpdate() { input_reader::AddUpdate(*this); }
void PetControllerInputManager::RemoveUpdate() { input_reader::RemoveUpdate(*this); }
void PetControllerInputManager::TickUpdate() { InputHandler(); }
void PetControllerInputManager::Init() { input_reader::Init<PetGroundMechanics>(*this); }
void PetControllerInputManager::InputHandler() { input_reader::InputHandler(*this); }

void PetControllerInputManager::OnEnable() { AddUpdate(); }
void PetControllerInputManager::OnDisable() { RemoveUpdate(); }
void PetControllerInputManager::Start() { Init(); }

PURRVALE_REGISTER(PetControllerInputManager) {
    type.Field("CanControl", &PetControllerInputManager::CanControl);
    type.Field("m_Cam", &PetControllerInputManager::m_Cam);
    type.Field("m_Run", &PetControllerInputManager::m_Run);
}

} // namespace game
