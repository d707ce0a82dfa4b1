// The start and per-frame steps shared by the player's input readers: camera lookup, stick to camera-relative move, walk/run and jump.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/core/HandlerList.h"
#include <glm/glm.hpp>

// Both readers (the cat's and the pet's) carry the same fields and differ only in the locomotion type
// behind m_Character, so the steps are written once over the reader type.
namespace game::input_reader {

inline constexpr const char* kNoCameraWarning =
    "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
    "camera-relative controls.";

template <class Reader>
void AddUpdate(Reader& reader) {
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        // Without a game manager nothing ever calls the reader: say so instead of standing still silently.
        engine::Log::Warning("no GameManager in the loaded scenes: this input reader gets no per-frame calls", &reader);
        return;
    }
    manager->m_TickUpdate.Add(HandlerList::Bind<&Reader::TickUpdate>(&reader));
}

template <class Reader>
void RemoveUpdate(Reader& reader) {
    if (GameManager* manager = GameManager::Instance())
        manager->m_TickUpdate.Remove(HandlerList::Bind<&Reader::TickUpdate>(&reader));
}

template <class Locomotion, class Reader>
void Init(Reader& reader) {
    if (!reader.m_Cam) {
        CameraManager* cameras = CameraManager::Instance();
        reader.m_Cam = cameras ? cameras->CameraBrainNode() : nullptr;
    }
    if (!reader.m_Cam) engine::Log::Warning(kNoCameraWarning, &reader.GetGameObject());
    reader.m_Character = reader.GetGameObject().template GetComponent<Locomotion>();
}

template <class Reader>
void InputHandler(Reader& reader) {
    auto* character = reader.m_Character.Get();
    if (!reader.CanControl) {
        // Still driven, so the character slows down and keeps to the ground instead of coasting.
        if (character) character->Move(glm::vec3(0.0f), false);
        return;
    }
    const engine::Input* input = reader.GetWorld().template Service<engine::Input>();
    const float h = input ? input->GetAxis(engine::Input::HorizontalAxis) : 0.0f;
    const float v = input ? input->GetAxis(engine::Input::VerticalAxis) : 0.0f;
    if (!reader.m_Jump) reader.m_Jump = input && input->GetButtonDown(engine::Input::JumpButton);

    if (const engine::Node* cam = reader.m_Cam.Get()) {
        glm::vec3 forward = cam->Forward();
        forward.y = 0.0f;
        reader.m_CamForward = engine::Mathf::Normalize(forward);
        reader.m_Move = v * reader.m_CamForward + h * cam->Right();
    } else {
        reader.m_Move = v * glm::vec3(0.0f, 0.0f, 1.0f) + h * glm::vec3(1.0f, 0.0f, 0.0f);
    }

    if (input && input->GetButtonDown(engine::Input::RunButton)) reader.m_Run = !reader.m_Run;
    // Walking is half the stick's deflection.
    reader.m_Move *= reader.m_Run ? 1.0f : 0.5f;

    if (character) character->Move(reader.m_Move, reader.m_Jump);
    reader.m_Jump = false;
}

} // namespace game::input_reader
