/*
 * Turns the stick and buttons into one Move call on the character per tick. OnEnable adds
 * TickUpdate to the game manager's tick list and OnDisable takes it off. Each tick runs
 * InputHandler, which relies on the camera and character references that Init stores at start. The
 * template bodies live here and not in the header, so the two instantiations at the end supply the
 * code for both locomotion types.
 */
#include "game/character/InputReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/camera/CameraManager.h"
#include "game/character/GroundMechanics.h"
#include "game/character/PetGroundMechanics.h"
#include "game/core/GameManager.h"
#include "game/core/HandlerList.h"
#include <glm/glm.hpp>

namespace game {

namespace {
constexpr const char* kNoCameraWarning =
    "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
    "camera-relative controls.";
} // namespace

template <class Locomotion>
void InputReader<Locomotion>::AddUpdate() {
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        // Without a game manager nothing ever calls the reader: say so instead of standing still silently.
        engine::Log::Warning("no GameManager in the loaded scenes: this input reader gets no per-frame calls", this);
        return;
    }
    manager->m_TickUpdate.Add(HandlerList::Bind<&InputReader::TickUpdate>(this));
}

template <class Locomotion>
void InputReader<Locomotion>::RemoveUpdate() {
    // Binds the same method and object as AddUpdate, so keep the two expressions alike. Without a
    // manager there is no list to leave.
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Remove(HandlerList::Bind<&InputReader::TickUpdate>(this));
}

template <class Locomotion>
void InputReader<Locomotion>::TickUpdate() {
    InputHandler();
}

template <class Locomotion>
void InputReader<Locomotion>::Init() {
    if (!m_Cam) {
        CameraManager* cameras = CameraManager::Instance();
        m_Cam = cameras ? cameras->CameraBrainNode() : nullptr;
    }
    // Only a warning, as InputHandler falls back to the world's axes without a camera.
    if (!m_Cam) engine::Log::Warning(kNoCameraWarning, &GetGameObject());
    m_Character = GetGameObject().template GetComponent<Locomotion>();
}

template <class Locomotion>
void InputReader<Locomotion>::InputHandler() {
    Locomotion* character = m_Character.Get();
    // Returns before the buttons are read, so a jump or run press made while control is off is not
    // stored for later.
    if (!CanControl) {
        // Still driven, so the character slows down and keeps to the ground instead of coasting.
        if (character) character->Move(glm::vec3(0.0f), false);
        return;
    }
    const engine::Input* input = GetWorld().template Service<engine::Input>();
    const float h = input ? input->GetAxis(engine::Input::HorizontalAxis) : 0.0f;
    const float v = input ? input->GetAxis(engine::Input::VerticalAxis) : 0.0f;
    // A request already waiting in m_Jump is kept; otherwise the button decides.
    if (!m_Jump) m_Jump = input && input->GetButtonDown(engine::Input::JumpButton);

    if (const engine::Node* cam = m_Cam.Get()) {
        // Height is dropped before normalising, so a camera looking down does not shorten the
        // move: (0, -0.6, 0.8) becomes (0, 0, 0.8), then (0, 0, 1).
        glm::vec3 forward = cam->Forward();
        forward.y = 0.0f;
        m_CamForward = engine::Mathf::Normalize(forward);
        m_Move = v * m_CamForward + h * cam->Right();
    } else {
        m_Move = v * glm::vec3(0.0f, 0.0f, 1.0f) + h * glm::vec3(1.0f, 0.0f, 0.0f);
    }

    // Toggled before the scaling, so the press counts in this same frame. With h = v = 1 the move
    // is about 1.41 long: walking passes on 0.71, running 1.41, which PetGroundMechanics::Move
    // cuts to 1.
    if (input && input->GetButtonDown(engine::Input::RunButton)) m_Run = !m_Run;
    // Walking is half the stick's deflection.
    m_Move *= m_Run ? 1.0f : 0.5f;

    if (character) character->Move(m_Move, m_Jump);
    // Cleared even when there was no character to take it, so an old request cannot fire later.
    m_Jump = false;
}

template <class Locomotion>
void InputReader<Locomotion>::OnEnable() {
    AddUpdate();
}

template <class Locomotion>
void InputReader<Locomotion>::OnDisable() {
    RemoveUpdate();
}

template <class Locomotion>
void InputReader<Locomotion>::Start() {
    Init();
}

template class InputReader<GroundMechanics>;
template class InputReader<PetGroundMechanics>;

} // namespace game
