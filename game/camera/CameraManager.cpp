/*
 * Feeds the player's look input to the orbiting camera rig and gives other code one place to
 * shake, retarget or reblend the cameras. Init gathers the references, either queued through the
 * game manager or from Start, and enabling hooks TickUpdate into the game manager's update list.
 * Each tick then picks one input source and passes it through SetOrbitInput to the rig's two axes.
 * The cached Controller decides whether orbiting is allowed, so CameraTargetChange must run when
 * the current player changes.
 */
#include "game/camera/CameraManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/FreeLookCamera.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/StoredInstance.h"
#include "game/core/HandlerList.h"
#include "game/progression/PlayerSettings.h"
#include <string>

namespace game {

engine::Ref<CameraManager> CameraManager::_Instance;

namespace {

// Hashed once at start-up, so Shake can start the state without hashing the name on each hit.
const int kHitCameraState = engine::Animator::StringToHash("HitCamera");

// Gives null when the manager, its current player or the reader component is missing;
// CameraInputCheck takes null as no orbiting. The reader is looked for on the same object as the
// player's Animator.
ControllerInputManager* ReaderOfCurrentPlayer(const GameManager* manager) {
    if (!manager) return nullptr;
    engine::Animator* player = manager->CurrentPlayer.Get();
    return player ? player->GetGameObject().GetComponent<ControllerInputManager>() : nullptr;
}

} // namespace

CameraManager* CameraManager::Instance() { return StoredOrFound(_Instance); }

// ---------------------------------------------------------------- lifecycle

void CameraManager::Awake() {
    // The slot is claimed only when Instance() yields nothing, so a later manager does not
    // displace one already in use.
    if (!Instance()) _Instance = this;
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&CameraManager::Init>(*this, "initialise this CameraManager");
}

void CameraManager::OnEnable() { AddUpdate(); }
void CameraManager::OnDisable() { RemoveUpdate(); }

void CameraManager::Start() {
    // The counterpart of the test in Awake: the flag selects one of the two routes, so Init is not
    // started by both.
    if (!InitFromGameManager) Init();
}

void CameraManager::AddUpdate() {
    GameManager* manager = GameManager::Instance();
    // Nothing here tries again later: without a game manager at this moment, the camera stays
    // unhooked until it is next enabled.
    if (!manager) {
        engine::Log::Warning("no GameManager in the loaded scenes: the camera gets no per-frame calls and does not orbit", this);
        return;
    }
    manager->m_TickUpdate.Add(HandlerList::Bind<&CameraManager::TickUpdate>(this));
}

// Binds the same method and object as AddUpdate, which is how the entry to remove is identified.
void CameraManager::RemoveUpdate() {
    if (GameManager* manager = GameManager::Instance())
        manager->m_TickUpdate.Remove(HandlerList::Bind<&CameraManager::TickUpdate>(this));
}

void CameraManager::TickUpdate() { CameraInputCheck(); }

void CameraManager::Init() {
    gameManager = GameManager::Instance();

    // The rig's own hit shake; focus cameras add theirs later.
    if (engine::FreeLookCamera* rig = MainCamera.Get())
        if (engine::Animator* animator = rig->GetGameObject().GetComponent<engine::Animator>()) CameraAnimators.emplace_back(animator);

    engine::CameraBrain* brain = CameraBrain.Get();
    // The rendering camera is expected on the brain's own object. Without it the cull distances
    // are not set, and ScreenWidth has only the UI or the default width to go by.
    camera = brain ? brain->GetGameObject().GetComponent<engine::Camera>() : nullptr;

    // A named input would overwrite the values CameraInputCheck writes on every rig update.
    if (engine::FreeLookCamera* rig = MainCamera.Get()) {
        rig->m_XAxis.InputAxisName.clear();
        rig->m_YAxis.InputAxisName.clear();
    }

    Controller = ReaderOfCurrentPlayer(gameManager.Get());

    if (engine::Camera* rendering = camera.Get()) {
        // The array has one entry per layer, so kFarLayer must lie between 0 and 31. The other 31
        // entries are passed as 0.
        float distances[32] = {};
        distances[kFarLayer] = kFarLayerDistance;
        rendering->SetLayerCullDistances(distances);
    }
}

// ---------------------------------------------------------------- orbit input

void CameraManager::SetOrbitInput(float horizontal, float vertical) {
    engine::FreeLookCamera* rig = MainCamera.Get();
    if (!rig) return;
    // Every orbit source passes here, so the player's camera speed and inverted look apply to all.
    if (const PlayerSettings* settings = GetWorld().Service<PlayerSettings>()) settings->OrbitInput(horizontal, vertical);
    // The axes hold these values until the next write, so a source that stops has to write zeros
    // or the view keeps turning.
    rig->m_XAxis.InputAxisValue = horizontal;
    rig->m_YAxis.InputAxisValue = vertical;
}

float CameraManager::ScreenWidth() const {
    // Touches are in the pixels the UI lays out in; without a UI the rendering camera knows the screen.
    if (const engine::UiSystem* ui = GetWorld().Service<engine::UiSystem>()) return ui->ScreenSize().x;
    if (const engine::Camera* rendering = camera.Get()) return rendering->PixelSize().x;
    return static_cast<float>(engine::UiSystem::DefaultScreenWidth);
}

// Tries the sources in a fixed order and stops at the first that applies: look axes, then the
// mouse when not on mobile, then touches. A stick in use therefore overrides both others, on
// mobile too.
void CameraManager::CameraInputCheck() {
    engine::FreeLookCamera* rig = MainCamera.Get();
    if (!rig) return;

    // Without a reader there is no player whose control could allow orbiting.
    const ControllerInputManager* reader = Controller.Get();
    if (!reader || !reader->CanControl) {
        // Returning without this write would leave the last input on the axes, and the camera
        // would go on orbiting while control is off.
        SetOrbitInput(0.0f, 0.0f);
        return;
    }

    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (input) {
        const float lookX = input->GetAxis(engine::Input::LookXAxis);
        const float lookY = input->GetAxis(engine::Input::LookYAxis);
        // Compared with exactly zero, so the slightest reading on either axis shuts out mouse and
        // touch for this tick.
        if (lookX != 0.0f || lookY != 0.0f) {
            SetOrbitInput(lookX * kStickOrbitInput, lookY * kStickOrbitInput);
            return;
        }
    }
    const GameManager* manager = gameManager.Get();
    if (!manager || !manager->Mobile) {
        if (input && input->GetMouseButton(kOrbitMouseButton))
            SetOrbitInput(input->GetAxis(engine::Input::MouseXAxis), input->GetAxis(engine::Input::MouseYAxis));
        else
            SetOrbitInput(0.0f, 0.0f);
        return;
    }

    // A missing input service counts as no touches, which also ensures that the loop below never
    // uses a null input.
    const int touchCount = input ? input->TouchCount() : 0;
    if (touchCount == 0) {
        SetOrbitInput(0.0f, 0.0f);
        return;
    }
    const engine::UiSystem* ui = GetWorld().Service<engine::UiSystem>();
    // Only drags to the right of this x orbit. On a screen 1920 pixels wide, a divisor of 2 would
    // put the border at 960, and a touch at exactly 960 would not count.
    const float orbitFromX = ScreenWidth() / kTouchAreaDivisor;
    for (int i = 0; i < touchCount; ++i) {
        const engine::Touch& touch = input->GetTouch(i);
        // Buttons and the joystick must be usable without swinging the view.
        if (ui && ui->IsPointerOverUI(touch.fingerId)) continue;
        // Each touch that ends or moves in the orbit area overwrites the input, so with several
        // fingers the last one to write in this loop decides the tick.
        if (touch.phase == engine::TouchPhase::Ended) SetOrbitInput(0.0f, 0.0f);
        if (touch.phase == engine::TouchPhase::Moved && touch.position.x > orbitFromX)
            SetOrbitInput(touch.deltaPosition.x * kTouchInputPerPixel, touch.deltaPosition.y * kTouchInputPerPixel);
        // Began, stationary and cancelled touches leave the input as it is: a resting finger keeps orbiting.
    }
}

// ---------------------------------------------------------------- operations

void CameraManager::CameraTargetChange(int Char) {
    m_TargetIndex = Char;
    GameManager* manager = GameManager::Instance();
    engine::Animator* player = manager ? manager->CurrentPlayer.Get() : nullptr;
    if (engine::FreeLookCamera* rig = MainCamera.Get()) {
        // Without a current player the rig follows nothing, while a bad index leaves LookAt alone.
        // The two targets are set independently, so an index error does not stop the rig from
        // following the new player.
        rig->Follow = player ? &player->GetNode() : nullptr;
        if (Char >= 0 && static_cast<size_t>(Char) < PlayerCameraTarget.size())
            rig->LookAt = PlayerCameraTarget[static_cast<size_t>(Char)];
        else
            engine::Log::Error("CameraManager: PlayerCameraTarget has no entry " + std::to_string(Char) +
                                   " (it must list one aim point per character of the game manager's AllPlayers, in "
                                   "the same order); the camera keeps its look-at target",
                               this);
    }
    // Uses the manager fetched above rather than the cached gameManager, so this also works before
    // Init has run.
    Controller = ReaderOfCurrentPlayer(manager);
}

void CameraManager::Shake() {
    // Entries whose animator no longer resolves are skipped but stay in the list.
    for (const engine::Ref<engine::Animator>& entry : CameraAnimators)
        if (engine::Animator* animator = entry.Get()) animator->Play(kHitCameraState);
}

// Keeps one entry per animator, so callers such as a repeated focus shot can add theirs each time
// without growing the list.
void CameraManager::AddCameraAnimator(engine::Animator* a) {
    if (!a) return;
    for (const engine::Ref<engine::Animator>& entry : CameraAnimators)
        if (entry.Get() == a) return;
    CameraAnimators.emplace_back(a);
}

void CameraManager::CameraRotateTo(float X) {
    // Sets the axis position itself, not its input, so the player's speed and inversion settings
    // do not alter X.
    if (engine::FreeLookCamera* rig = MainCamera.Get()) rig->m_XAxis.Value = X;
}

void CameraManager::SetTarget(engine::Node* t) { Target = t; }

void CameraManager::BlendModeChange(const engine::BlendDefinition& Blend) {
    // Replaces the default for all later switches that use it; the previous blend is not kept, so
    // a caller wanting it back must set it again.
    if (engine::CameraBrain* brain = CameraBrain.Get()) brain->DefaultBlend = Blend;
}

engine::Node* CameraManager::CameraBrainNode() const {
    engine::CameraBrain* brain = CameraBrain.Get();
    return brain ? &brain->GetNode() : nullptr;
}

// BlendModeChange takes a blend definition, which an event list cannot pass: code calls it.
PURRVALE_REGISTER(CameraManager) {
    // The references that Init fills, such as camera and Controller, are not registered, since
    // they are found at run time.
    type.Field("InitFromGameManager", &CameraManager::InitFromGameManager);
    type.Field("Target", &CameraManager::Target);
    type.Field("CameraBrain", &CameraManager::CameraBrain);
    type.Field("MainCamera", &CameraManager::MainCamera);
    type.Field("PlayerCameraTarget", &CameraManager::PlayerCameraTarget);
    type.Field("focus", &CameraManager::focus);
    type.Operation("CameraTargetChange", &CameraManager::CameraTargetChange);
    type.Operation("Shake", &CameraManager::Shake);
    type.Operation("AddCameraAnimator", &CameraManager::AddCameraAnimator);
    type.Operation("CameraRotateTo", &CameraManager::CameraRotateTo);
    type.Operation("SetTarget", &CameraManager::SetTarget);
}

} // namespace game
