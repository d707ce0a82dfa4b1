/*
 * Clears the alpha in a single step, with no delay, and leaves the object active; without a canvas
 * group it only logs a warning.
 */
#include "game/scenes/fader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

void fader::OnEnable() { Wait(); }

void fader::Wait() {
    if (auto* group = GetGameObject().GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
    else engine::Log::Warning("fader: no CanvasGroup on this object", this);
}

PURRVALE_REGISTER(fader) { type.Operation("Wait", &fader::Wait); }

} // namespace game
