#include "game/character/ControllerInputManager.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/character/GroundMechanics.h"
#include "game/character/InputReaderSteps.h"

namespace game {

void ControllerInputManager::AddUpdate() { input_reader::AddUpdate(*this); }
void ControllerInputManager::RemoveUpdate() { input_reader::RemoveUpdate(*this); }
void ControllerInputManager::TickUpdate() { InputHandler(); }
void ControllerInputManager::Init() { input_reader::Init<GroundMechanics>(*this); }
void ControllerInputManager::InputHandler() { input_reader::InputHandler(*this); }

void ControllerInputManager::OnEnable() { AddUpdate(); }
void ControllerInputManager::OnDisable() { RemoveUpdate(); }
void ControllerInputManager::Start() { Init(); }

PURRVALE_REGISTER(ControllerInputManager) {
    type.Field("CanControl", &ControllerInputManager::CanControl);
    type.Field("m_Cam", &ControllerInputManager::m_Cam);
    type.Field("m_Run", &ControllerInputManager::m_Run);
}

} // namespace game
