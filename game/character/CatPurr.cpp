/*
 * Fades a looping sound by how long the cat has been still. Each Update compares the still time
 * with Delay, moves m_Level up or down by game time, writes it to the source, and starts or stops
 * playback as the level leaves or reaches zero.
 */
#include "game/character/CatPurr.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/character/CatStillness.h"
#include <algorithm>

namespace game {

void CatPurr::Start() {
    m_Stillness = GetGameObject().GetComponent<CatStillness>();
    if (!Source) engine::Log::Error("CatPurr: \"Source\" (the purr's looping sound) is not set", this);
    if (!m_Stillness) engine::Log::Error("CatPurr: needs a CatStillness on the same object", this);
    if (engine::AudioSource* source = Source.Get()) source->volume = 0.0f;
}

void CatPurr::Update() {
    engine::AudioSource* source = Source.Get();
    const CatStillness* stillness = m_Stillness.Get();
    if (!source || !stillness) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    const float top = std::clamp(Volume, 0.0f, 1.0f);
    const bool purring = stillness->IsActiveAndEnabled() && stillness->StillSeconds() >= Delay;
    // Both steps scale with the target volume, so a full fade takes the set seconds: at 0.5 over 2
    // s the level rises 0.25 a second. A fade time of 0 jumps straight to the end, which also
    // avoids the division.
    if (purring) m_Level = FadeIn > 0.0f ? std::min(top, m_Level + top * dt / FadeIn) : top;
    else m_Level = FadeOut > 0.0f ? std::max(0.0f, m_Level - top * dt / FadeOut) : 0.0f;

    source->volume = m_Level;
    if (m_Level > 0.0f && !source->IsPlaying() && source->IsActiveAndEnabled()) {
        source->loop = true;
        source->Play();
    } else if (m_Level <= 0.0f && source->IsPlaying()) {
        source->Stop();
    }
}

void CatPurr::OnDisable() {
    // Starting from zero again, a re-enabled purr swells instead of resuming at its old level.
    m_Level = 0.0f;
    if (engine::AudioSource* source = Source.Get(); source && source->IsPlaying()) source->Stop();
}

PURRVALE_REGISTER(CatPurr) {
    type.Field("Source", &CatPurr::Source);
    type.Field("Delay", &CatPurr::Delay);
    type.Field("FadeIn", &CatPurr::FadeIn);
    type.Field("FadeOut", &CatPurr::FadeOut);
    type.Field("Volume", &CatPurr::Volume);
}

} // namespace game
