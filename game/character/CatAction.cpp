/*
 * Decides whether a cat's button action may happen and then shows it. Start caches the components,
 * after which a derived class asks Pressed, then Begin, then calls Show. Pressed changes nothing,
 * while a successful Begin starts the cooldown, so other reasons to refuse belong before it.
 */
#include "game/character/CatAction.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"

namespace game {

void CatAction::Start() {
    engine::GameObject& self = GetGameObject();
    m_Voice.Reset(self.GetComponent<engine::AudioSource>());
    m_Animator.Reset(self.GetComponent<engine::Animator>());
    m_Reader.Reset(self.GetComponent<ControllerInputManager>());
    m_Trigger = engine::Animator::StringToHash(m_TriggerName);
}

void CatAction::Preload(std::string_view clip) const {
    if (const engine::AudioSource* voice = m_Voice.Get()) voice->Preload(clip);
}

bool CatAction::Pressed() const {
    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (!input || !input->GetButtonDown(m_Button)) return false;
    const ControllerInputManager* reader = m_Reader.Get();
    if (!reader || !reader->IsActiveAndEnabled() || !reader->CanControl) return false;
    const GameManager* manager = GameManager::Instance();
    const engine::Animator* player = manager ? manager->CurrentPlayer.Get() : nullptr;
    // CurrentPlayer refers to an Animator, so the owning objects are compared to tell whether this
    // cat is the one being played.
    if (!player || &player->GetGameObject() != &GetGameObject()) return false;
    return GetWorld().GetClock().TimeScale() >= kActingTimeScale;
}

bool CatAction::Begin(float cooldown) {
    const double now = GetWorld().GetClock().Time();
    // With a cooldown of 2, an action at time 10 blocks until 12, and one at exactly 12 passes. A
    // refused attempt does not extend the wait.
    if (m_Acted && now < m_Ready) return false;
    m_Acted = true;
    m_Ready = now + cooldown;
    return true;
}

void CatAction::Show(std::string_view clip, float volume) {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetTrigger(m_Trigger);
    // An empty clip name still leaves the animation trigger set, just without sound.
    if (engine::AudioSource* voice = m_Voice.Get(); voice && !clip.empty()) voice->PlayOneShot(clip, volume);
}

} // namespace game
