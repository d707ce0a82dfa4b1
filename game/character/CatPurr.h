// Purring: a looped sound that swells once the cat has been still for a while and dies away when it moves.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace game {

class CatStillness;

/// On the cat with its CatStillness. After Delay seconds still, Source (a looping source, not played on
/// awake) starts and its volume rises to Volume over FadeIn seconds; as soon as the cat moves it falls
/// to 0 over FadeOut seconds and the source stops. The level follows game time, so a paused game holds it.
///
/// Designer fields: "Source" (required), "Delay" (6 s), "FadeIn" (2 s), "FadeOut" (0.4 s), "Volume" (0.5).
class CatPurr : public engine::Component {
public:
    engine::Ref<engine::AudioSource> Source;
    float Delay = 6.0f;
    float FadeIn = 2.0f;
    float FadeOut = 0.4f;
    float Volume = 0.5f;

    /// The purr's volume now, 0 to Volume.
    float Level() const { return m_Level; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<CatStillness> m_Stillness;
    float m_Level = 0.0f;
};

} // namespace game
