/*
 * Broadcasts the frame and physics ticks to the handlers that joined its lists, and keeps track of
 * which character is being played. Start fills in the shared state and then fires the init
 * broadcast. CurrentPlayer and Controller belong together: ChangeCharacter moves both to the
 * chosen roster entry, and SetPlayerPosition and SetControlls act on them.
 */
#include "game/core/GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraManager.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/StoredInstance.h"

namespace game {

engine::Ref<GameManager> GameManager::_Instance;

namespace {
// Outside the class instance, so it can be set before a manager exists. InitAllBehavior copies it
// into Mobile, so a later change has no effect until that runs again.
bool s_MobilePlatform = false;

// Null when the reference is empty or the object has no ControllerInputManager, as with a pet
// driven by its own reader type.
ControllerInputManager* ReaderOf(const engine::Ref<engine::Animator>& character) {
    engine::Animator* animator = character.Get();
    return animator ? animator->GetGameObject().GetComponent<ControllerInputManager>() : nullptr;
}
} // namespace

void GameManager::SetMobilePlatform(bool mobile) { s_MobilePlatform = mobile; }

GameManager* GameManager::Instance() { return StoredOrFound(_Instance); }

void GameManager::WarnNoManager(const char* purpose, const engine::Component& component) {
    engine::Log::Warning(std::string("no GameManager in the loaded scenes to ") + purpose +
                             ": set InitFromGameManager to false for a scene without one",
                         &component);
}

void GameManager::Awake() {
    // A manager that Instance already returns keeps its place.
    if (!Instance()) _Instance = this;
}

void GameManager::Start() { InitAllBehavior(); }

void GameManager::InitAllBehavior() {
    // Mobile, the frame rate and Controller are set before the broadcast, so its handlers can rely
    // on them.
    Mobile = s_MobilePlatform;
    GetWorld().GetClock().SetTargetFrameRate(60);
    Controller = ReaderOf(CurrentPlayer);
    if (!m_InitAllBehavior.Empty()) m_InitAllBehavior.Invoke();
}

void GameManager::Update() {
    // A touch screen shows itself by its first touch: from then on the camera orbits by touch.
    if (!Mobile) {
        const engine::Input* input = GetWorld().Service<engine::Input>();
        if (input && input->TouchScreenSeen()) Mobile = true;
    }
    // Comes after the touch check, so handlers see Mobile change in the same frame.
    if (!m_TickUpdate.Empty()) m_TickUpdate.Invoke();
}

void GameManager::FixedUpdate() {
    if (!m_FixedTickUpdate.Empty()) m_FixedTickUpdate.Invoke();
}

void GameManager::SetControlls(bool value) {
    if (ControllerInputManager* controller = Controller.Get()) controller->CanControl = value;
}

void GameManager::ChangeCharacter(int charater) {
    // Empty slots are skipped without shifting the other indices. An index outside the list
    // matches nobody: the characters are all switched off, while CurrentPlayer and Controller keep
    // their old values.
    for (int i = 0; i < static_cast<int>(AllPlayers.size()); ++i) {
        engine::Animator* character = AllPlayers[static_cast<size_t>(i)].Get();
        if (!character) continue;
        ControllerInputManager* reader = character->GetGameObject().GetComponent<ControllerInputManager>();
        if (i == charater) {
            // Set before the camera call and SetActive, so code that runs as the object wakes
            // already finds the new player. Controller becomes null if the character has no
            // reader, and SetControlls then does nothing.
            CurrentPlayer = character;
            Controller = reader;
            if (reader) reader->CanControl = true;
            if (CameraManager* cameras = CameraManager::Instance()) cameras->CameraTargetChange(charater);
            character->GetGameObject().SetActive(true);
        } else {
            // The reader is switched off as well as the object, so activating the object some
            // other way does not hand it the controls.
            if (reader) reader->CanControl = false;
            character->GetGameObject().SetActive(false);
        }
    }
}

void GameManager::SetPlayerPosition(engine::Node* t) {
    engine::Animator* player = CurrentPlayer.Get();
    if (!player || !t) return;
    // A single copy of the node's place and rotation; the player does not follow it afterwards.
    player->GetNode().SetPositionAndRotation(t->Position(), t->Rotation());
}

void GameManager::AddForece(float f) {
    engine::GameObject* object = Obj.Get();
    if (!object) return;
    // Pushes along the object's own forward direction. Force mode takes mass into account: 10 on a
    // mass of 2 accelerates by 5 units per second squared.
    if (auto* body = object->GetComponent<engine::Rigidbody>())
        body->AddForce(object->GetNode().Forward() * f, engine::ForceMode::Force);
}

void GameManager::TimeScale(float time) { GetWorld().GetClock().SetTimeScale(time); }

void GameManager::ReportAnalytic(const std::string& str) { engine::Log::Info(str); }

// The strings are the registered names, so they have to stay as spelled for whatever looks them
// up, even if a method is renamed.
PURRVALE_REGISTER(GameManager) {
    type.Field("CurrentPlayer", &GameManager::CurrentPlayer);
    type.Field("AllPlayers", &GameManager::AllPlayers);
    type.Field("Obj", &GameManager::Obj);
    type.Operation("SetControlls", &GameManager::SetControlls);
    type.Operation("ChangeCharacter", &GameManager::ChangeCharacter);
    type.Operation("SetPlayerPosition", &GameManager::SetPlayerPosition);
    type.Operation("AddForece", &GameManager::AddForece);
    type.Operation("TimeScale", &GameManager::TimeScale);
    type.Operation("ReportAnalytic", &GameManager::ReportAnalytic);
}

} // namespace game
