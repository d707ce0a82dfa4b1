/*
 * Turns trigger callbacks into a detection meter that can end the mission. Entering and leaving
 * with the cat tag only set fill and show or hide the meter, while Update turns the watcher and
 * moves the fill amount.
 */
#include "game/scripting/LookAt.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Image.h"
#include "game/progression/UIManager.h"

namespace game {

void LookAt::LookAt_() {
    if (engine::GameObject* target = Target.Get()) GetNode().LookAt(target->GetNode().Position());
}

void LookAt::Update() {
    engine::Image* meter = Filler.Get();
    if (!Target || !meter) {
        // Update runs every frame, so the missing field is reported only once.
        if (!m_Warned) engine::Log::Error(std::string("LookAt: ") + (meter ? "Target" : "Filler") + " is not set; the watcher does nothing", this);
        m_Warned = true;
        return;
    }
    LookAt_();
    const float step = GetWorld().GetClock().DeltaTime() * kRate;
    // The rise comes before the full test, so the frame that fills the meter also fails the
    // mission. The fall comes after it, so a meter found full still counts when the cat has just
    // left.
    if (fill) meter->SetFillAmount(meter->FillAmount() + step);
    if (meter->FillAmount() == 1.0f) {
        if (UIManager* hud = UIManager::Instance()) hud->MissionFailed();
        // The freeze and the switch-off happen even without a UIManager, and nothing in this class
        // sets the time scale back.
        GetWorld().GetClock().SetTimeScale(0.0f);
        GetGameObject().SetActive(false);
        return;
    }
    if (!fill) meter->SetFillAmount(meter->FillAmount() - step);
}

void LookAt::ShowMeter(bool shown) {
    engine::Image* meter = Filler.Get();
    engine::Node* parent = meter ? meter->GetNode().Parent() : nullptr;
    if (parent) parent->GetGameObject().SetActive(shown);
}

void LookAt::OnTriggerEnter(engine::Component& other) {
    if (other.GetGameObject().Tag() != kCatTag) return;
    fill = true;
    ShowMeter(true);
}

void LookAt::OnTriggerExit(engine::Component& other) {
    if (other.GetGameObject().Tag() != kCatTag) return;
    fill = false;
    ShowMeter(false);
}

PURRVALE_REGISTER(LookAt) {
    type.Field("Target", &LookAt::Target);
    type.Field("Filler", &LookAt::Filler);
    type.Operation("LookAt_", &LookAt::LookAt_);
}

} // namespace game
