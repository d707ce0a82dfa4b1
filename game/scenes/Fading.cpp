/*
 * Drives a cover's alpha to 0 or 1 in a routine that advances once a frame. A fade on load has two
 * entrances that exclude each other: Start when InitFromGameManager is false, otherwise Init,
 * which Awake queues with the game manager. Both go through DoFading, as does the scene-wired
 * DoFadingDo, so a new request replaces the running one.
 */
#include "game/scenes/Fading.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameManager.h"
#include "game/core/StoredInstance.h"

namespace game {

engine::Ref<Fading> Fading::_Instance;

Fading* Fading::Instance() { return StoredOrFound(_Instance); }

void Fading::Awake() {
    if (!Instance()) _Instance = this;
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&Fading::Init>(*this, "initialise this Fading");
}

void Fading::Start() {
    if (!InitFromGameManager && FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
}

void Fading::OnDestroy() {
    // Only the stored fader clears the reference; destroying another one leaves it in place.
    if (_Instance.Get() == this) _Instance = nullptr;
    // The game manager's list holds a plain pointer to this component.
    if (GameManager* manager = GameManager::_Instance.Get())
        manager->m_InitAllBehavior.Remove(HandlerList::Bind<&Fading::Init>(this));
}

void Fading::Init() {
    if (FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
}

void Fading::DoFadingDo() { DoFading(FadingMode::FadeIn, 1.0f, 1.0f); }

void Fading::DoFading(FadingMode Mode, float Speed, float wait) {
    // Two routines at once would pull the same alpha towards different targets, and the first to
    // finish would switch the cover off under the other.
    StopAllRoutines();
    StartRoutine(FadeRoutine(Mode, Speed, wait));
}

engine::Routine Fading::FadeRoutine(FadingMode Mode, float Speed, float wait) {
    engine::CanvasGroup* cover = Fader.Get();
    if (!cover) {
        engine::Log::Warning("Fading has no Fader to fade", this);
        co_return;
    }
    cover->blocksRaycasts = true;
    cover->alpha = Mode == FadingMode::FadeOut ? 1.0f : 0.0f;
    cover->GetGameObject().SetActive(true);
    co_await engine::WaitSeconds(wait);
    const float target = static_cast<float>(static_cast<int>(Mode));
    for (;;) {
        // Looked up again after each suspension, since the cover may have been destroyed
        // meanwhile.
        cover = Fader.Get();
        if (!cover) co_return;
        if (engine::Mathf::Approximately(cover->alpha, target)) {
            cover->alpha = target;
            cover->blocksRaycasts = false;
            cover->GetGameObject().SetActive(false);
            if (!OnFadeEnd.Empty()) OnFadeEnd.Invoke();
            co_return;
        }
        // At Speed 1 a 0.02 s frame moves alpha by 0.02, so a whole fade takes about one second.
        // Speed must be above 0 for the target to be reached.
        cover->alpha = engine::Mathf::MoveTowards(cover->alpha, target, GetWorld().GetClock().DeltaTime() * Speed);
        co_await engine::NextFrame();
    }
}

PURRVALE_REGISTER(Fading) {
    type.Field("InitFromGameManager", &Fading::InitFromGameManager);
    type.Field("Fader", &Fading::Fader);
    type.Field("FadeOutOnLoad", &Fading::FadeOutOnLoad);
    type.Field("OnFadeEnd", &Fading::OnFadeEnd);
    type.Operation("Init", &Fading::Init);
    type.Operation("DoFadingDo", &Fading::DoFadingDo);
}

} // namespace game
