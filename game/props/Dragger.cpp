/*
 * Runs a two-round rubbing game from one Update. ButtonInUse sets inUse; while it is false each
 * frame puts the tool back, hides the effects and asks for the idle pose. While it is true the
 * tool follows the pointer, a ray is cast from the camera, and a hit on the cat fills the bar. The
 * Shower flag tells the rounds apart: a full bar with it false begins the second round, and with
 * it true completes the activity.
 */
#include "game/props/Dragger.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/core/GameManager.h"
#include "game/progression/ActivityManager.h"

namespace game {

namespace {
const int kGroomedState = engine::Animator::StringToHash("D_chodai");
const int kIdleState = engine::Animator::StringToHash("Idle");

// Takes the first touch if there is one, otherwise the mouse; the result tells which, and the
// position is set either way.
bool PointerPosition(const engine::Input& input, glm::vec2& at) {
    if (input.TouchCount() > 0) {
        at = input.GetTouch(0).position;
        return true;
    }
    at = input.MousePosition();
    return false;
}
} // namespace

// Looked up on first use and kept, since Update asks for it on each idle frame.
engine::UiRect* Dragger::OwnRect() {
    if (!m_Rect) m_Rect = engine::UiRect::Of(GetGameObject());
    return m_Rect.Get();
}

void Dragger::Start() {
    // The resting place has to be read before Update first writes it back.
    if (engine::UiRect* rect = OwnRect()) OriginalPosition = rect->AnchoredPosition();
}

void Dragger::ButtonInUse(bool state) { inUse = state; }

// During a transition the state being faded to is compared, otherwise the current one, so a fade
// already under way is left to finish.
void Dragger::CrossFadeOnce(int stateHash, float transition) {
    GameManager* gm = GameManager::Instance();
    engine::Animator* cat = gm ? gm->CurrentPlayer.Get() : nullptr;
    if (!cat) return;
    // Asked every frame; starting the same fade again each frame would hold the cat at its first pose.
    const bool there = cat->IsInTransition(0) ? cat->GetNextAnimatorStateInfo(0).shortNameHash == stateHash
                                              : cat->GetCurrentAnimatorStateInfo(0).shortNameHash == stateHash;
    if (!there) cat->CrossFade(stateHash, transition);
}

void Dragger::Update() {
    engine::World& world = GetWorld();
    if (!inUse) {
        if (engine::UiRect* rect = OwnRect()) rect->SetAnchoredPosition(OriginalPosition);
        if (engine::GameObject* fx = Bubblesparticals.Get()) fx->SetActive(false);
        if (engine::GameObject* fx = ShowerParticals.Get()) fx->SetActive(false);
        CrossFadeOnce(kIdleState, 0.25f);
        return;
    }
    const engine::Input* input = world.Service<engine::Input>();
    if (!input) return;
    glm::vec2 pointer;
    PointerPosition(*input, pointer);

    // The tool's centre goes to the finger.
    if (engine::Button* button = toolButton.Get()) {
        if (engine::UiRect* rect = engine::UiRect::Of(button->GetGameObject())) {
            const engine::Rect screen = rect->ScreenRect();
            // The pointer is in screen pixels and the anchored position in the rect's own units,
            // so the gap is divided by the pixel scale. With the centre at x 100, the pointer at
            // 160 and a scale of 2, the tool moves 30 units. A scale of zero would divide by zero
            // and is skipped.
            const glm::vec2 centre{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
            const glm::vec2 scale = rect->PixelScale();
            if (scale.x > 0.0f && scale.y > 0.0f)
                rect->SetAnchoredPosition(rect->AnchoredPosition() + (pointer - centre) / scale);
        }
    }

    // A tool kept in a level's own prefab cannot name the scene's camera: it looks through the main one.
    engine::Camera* camera = cam.Get();
    if (!camera) camera = engine::Camera::Main(world);
    auto* physics = world.Service<engine::PhysicsWorld>();
    if (!camera || !physics) return;
    const engine::Ray ray = camera->ScreenPointToRay(glm::vec3(pointer, 0.0f));
    engine::RaycastHit hit;
    // The bar, the effects and the reaction below all depend on the ray reporting the object named
    // "cat".
    if (!physics->Raycast(ray.origin, ray.direction, hit) || !hit.gameObject || hit.gameObject->Name() != "cat") return;

    engine::Image* bar = SoapBar.Get();
    // Scaling by frame time makes an empty bar take four seconds of contact at any frame rate.
    if (bar) bar->SetFillAmount(bar->FillAmount() + kFillPerSecond * world.GetClock().DeltaTime());
    engine::GameObject* showerButton = ShowerBtn.Get();
    // Visibility of the shower button chooses the effect, while the Shower flag further down
    // chooses what a full bar means.
    const bool showering = showerButton && showerButton->ActiveInHierarchy();
    if (engine::GameObject* fx = (showering ? ShowerParticals : Bubblesparticals).Get()) fx->SetActive(true);
    CrossFadeOnce(kGroomedState, 0.1f);

    // Without a bar neither round can end.
    if (!bar || bar->FillAmount() < 1.0f) return;
    GetGameObject().SetActive(false);
    if (engine::GameObject* fx = TaskCompParticals.Get()) fx->SetActive(true);
    if (Shower) {
        if (showerButton) showerButton->SetActive(false);
        if (ActivityManager* activities = ActivityManager::Instance()) activities->CurrentActivityComplete();
    } else {
        if (showerButton) showerButton->SetActive(true);
        Shower = true;
        // Emptied so that the second round has to fill it from zero; a bar left full would
        // complete on the next contact.
        bar->SetFillAmount(0.0f);
        engine::Log::Info("True", this);
    }
}

PURRVALE_REGISTER(Dragger) {
    type.Field("toolButton", &Dragger::toolButton);
    type.Field("SoapBar", &Dragger::SoapBar);
    type.Field("Bubblesparticals", &Dragger::Bubblesparticals);
    type.Field("ShowerParticals", &Dragger::ShowerParticals);
    type.Field("ShowerBtn", &Dragger::ShowerBtn);
    type.Field("TaskCompParticals", &Dragger::TaskCompParticals);
    type.Field("cam", &Dragger::cam);
    type.Operation("ButtonInUse", &Dragger::ButtonInUse);
}

} // namespace game
