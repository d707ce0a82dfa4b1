// The screen fader: fades a full-screen cover in or out, optionally when the scene starts.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"

namespace engine {
class CanvasGroup;
}

namespace game {

/// The value is the cover's alpha at the end of the fade.
enum class FadingMode { FadeOut = 0, FadeIn = 1 };

/// A fade starts from the opposite end, holds there for `wait` seconds of game time, then moves the
/// cover's alpha by at most Speed per second. Both modes end with the cover's object switched off
/// (a fade-in too, so whatever happens behind the full cover belongs on OnFadeEnd). A new fade
/// stops the running one at once. The component must sit on an object other than the cover's, as
/// the cover's object is switched off between fades.
///
/// Designer fields: "InitFromGameManager" (true), "Fader", "FadeOutOnLoad", "OnFadeEnd".
class Fading : public engine::Component {
public:
    /// The live fader; searches the loaded scenes when none is stored or it was destroyed.
    static Fading* Instance();
    static engine::Ref<Fading> _Instance;

    bool InitFromGameManager = true;
    engine::Ref<engine::CanvasGroup> Fader;
    bool FadeOutOnLoad = false;
    engine::EventList OnFadeEnd;

    void Init();
    /// A fade-in (to a full cover) at speed 1 after 1 s: for scene wiring.
    void DoFadingDo();
    void DoFading(FadingMode Mode, float Speed, float wait);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine FadeRoutine(FadingMode Mode, float Speed, float wait);
};

} // namespace game
