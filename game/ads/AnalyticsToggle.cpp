/*
 * Switches analytics on and off through a saved flag and keeps two button objects in step with it.
 * The flag is stored inverted: 1 means off, and other values count as on.
 */
#include "game/ads/AnalyticsToggle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/ads/AdKeys.h"

namespace game {

bool AnalyticsToggle::Enabled() { return AdKeys::Get(kOffKey) != 1; }

void AnalyticsToggle::SetEnabled(bool enabled) {
    AdKeys::Set(kOffKey, enabled ? 0 : 1);
    engine::Log::Info(enabled ? "Analytics turned on" : "Analytics turned off");
}

void AnalyticsToggle::Start() { Refresh(); }

// Shows one of the two objects and hides the other according to the saved flag; an unassigned one
// is skipped. SetEnabled does not touch the buttons, so Refresh has to follow it.
void AnalyticsToggle::Refresh() {
    const bool on = Enabled();
    if (engine::GameObject* b = onBtn.Get()) b->SetActive(on);
    if (engine::GameObject* b = offBtn.Get()) b->SetActive(!on);
}

void AnalyticsToggle::TurnOff() {
    SetEnabled(false);
    Refresh();
}

void AnalyticsToggle::TurnOn() {
    SetEnabled(true);
    Refresh();
}

PURRVALE_REGISTER(AnalyticsToggle) {
    type.Field("onBtn", &AnalyticsToggle::onBtn);
    type.Field("offBtn", &AnalyticsToggle::offBtn);
    type.Operation("TurnOff", &AnalyticsToggle::TurnOff);
    type.Operation("TurnOn", &AnalyticsToggle::TurnOn);
}

} // namespace game
