/*
 * Hides the rating dialog at start, then runs a routine that waits and shows it if the pop-up key
 * is on and ads were not switched off for the run. Both buttons close the dialog through Later;
 * Rate then opens the store page. No answer is remembered here, so each Start can lead to another
 * offer.
 */
#include "game/ads/RateUsPopup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Text.h"
#include "game/ads/AdHelpers.h"
#include "game/ads/AdKeys.h"
#include "game/ads/Adds.h"
#include "game/ads/ScreenHitReporter.h"

namespace game {

void RateUsPopup::Start() {
    if (engine::GameObject* dialog = Dialog.Get()) dialog->SetActive(false);
    StartRoutine(Offer());
}

engine::Routine RateUsPopup::Offer() {
    co_await engine::WaitSeconds(kDelay);
    // Tested after the wait, so a key that changes during those two seconds still counts.
    if (AdKeys::Get(AdKeys::kPop) != 1 || Adds::NoAdsRequested()) co_return;
    engine::GameObject* dialog = Dialog.Get();
    if (!dialog) co_return;
    // Both texts are optional; the dialog is shown without them.
    if (engine::Text* t = Title.Get()) t->SetText(kTitle);
    if (engine::Text* t = Message.Get()) t->SetText(kMessage);
    dialog->SetActive(true);
    engine::Log::Info("Rate-us dialog offered", this);
    ScreenHitReporter::Report(ScreenHitReporter::kRateUsPopupScreen);
}

bool RateUsPopup::IsOffered() const {
    const engine::GameObject* dialog = Dialog.Get();
    return dialog && dialog->ActiveSelf();
}

void RateUsPopup::Rate() {
    Later();
    AdHelpers::Open(AdHelpers::OwnStorePage());
}

void RateUsPopup::Later() {
    if (engine::GameObject* dialog = Dialog.Get()) dialog->SetActive(false);
}

PURRVALE_REGISTER(RateUsPopup) {
    type.Field("Dialog", &RateUsPopup::Dialog);
    type.Field("Title", &RateUsPopup::Title);
    type.Field("Message", &RateUsPopup::Message);
    type.Operation("Rate", &RateUsPopup::Rate);
    type.Operation("Later", &RateUsPopup::Later);
}

} // namespace game
