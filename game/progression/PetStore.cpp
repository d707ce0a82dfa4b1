/*
 * Runs the shop's browse, choose and leave cycle on top of SavedProgress. Start takes the opening
 * balance, the next and previous handlers move Index and swap camera, animation, price and buttons
 * to match, and SelectBtn commits the cat at Index. A commit sets m_Chosen, which freezes
 * browsing, and schedules the panel. m_Completed then keeps the completion to one run, whether the
 * delayed call or OnDestroy gets there first.
 */
#include "game/progression/PetStore.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progression/SavedProgress.h"
#include "game/progression/SceneSwitch.h"
#include <string>
#include <vector>

namespace game {

engine::Ref<PetStore> PetStore::instance;
PetStore::PetStoreStart PetStore::OnPetStoreStart;

namespace {

// A reference that yields null is skipped, so a button, panel or camera left unassigned does not
// stop the rest of a step.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

std::string Money(int amount) { return std::to_string(amount) + " $"; }

} // namespace

int PetStore::PriceOf(int cat) const {
    if (cat < 0 || cat >= static_cast<int>(Price.size())) {
        engine::Log::Error("PetStore: no price for cat " + std::to_string(cat), this);
        return 0;
    }
    return Price[cat];
}

void PetStore::Start() {
    // Must come before Coins is read: on a save without a coin entry, Coins would otherwise be 0
    // for the whole visit.
    SavedProgress::EnsureStartingBalance();
    Coins = SavedProgress::Coins();
    SetText(CoinsText, Money(Coins));
    // A cat not yet owned leaves the price text as the scene has it; the browse handlers write
    // prices later.
    if (SavedProgress::IsCatOwned(Index)) SetText(PriceText, std::string(kOwnedText));
    instance = this;
}

void PetStore::OnDestroy() {
    // Left between the choice and the panel: the purchase is saved already, so the completion it earned
    // is saved too rather than dropped with the pending call.
    if (m_Chosen && !m_Completed) CompleteLevel();
    // Cleared only while it still points here, because a store started later may have taken the
    // slot.
    if (instance.Get() == this) instance.Reset();
}

void PetStore::SetCamera(int index, bool enabled) {
    if (index >= 0 && index < static_cast<int>(VC.size())) Show(VC[index], enabled);
}

void PetStore::PlayCat(int cat, std::string_view state) {
    if (cat < 0 || cat >= static_cast<int>(Cats.size())) return;
    engine::GameObject* object = Cats[cat].Get();
    if (!object) return;
    if (auto* animator = object->GetComponentInChildren<engine::Animator>()) animator->Play(state);
}

void PetStore::SetPriceText(int cat) { SetText(PriceText, Money(PriceOf(cat))); }

void PetStore::StartCams() {
    SetCamera(0, false);
    SetCamera(1, true);
    PlayCat(0, kIdleState);
}

// The steps are written out for three cats. From Index 0, camera 1 goes off, camera 2 comes on,
// cat 1 plays and Index becomes 1. The next press shows cat 2 through camera 3 and hides NextBtn,
// as there is no further cat.
void PetStore::NextBtnF() {
    // After a choice Index must stay on the chosen cat, because Leave reports it to the listeners.
    if (m_Chosen) return;
    const int old = Index;
    // Index moves whatever its value was, so hiding the button at the last cat is what keeps it in
    // range.
    Index = old + 1;
    if (old == 0) {
        SetCamera(1, false);
        SetCamera(2, true);
        PlayCat(1, kPlayState);
        Show(PreviousBtn, true);
        Show(NextBtn, true);
        SetPriceText(1);
    } else if (old == 1) {
        SetCamera(2, false);
        SetCamera(3, true);
        Show(NextBtn, false);
        PlayCat(2, kIdleState);
        SetPriceText(2);
    }
    // Runs after SetPriceText, since it may replace the price just written with the owned mark.
    TintAndOwnedMark();
}

void PetStore::PreviousBtnF() {
    if (m_Chosen) return;
    const int old = Index;
    Index = old - 1;
    if (old == 1) {
        SetCamera(1, true);
        SetCamera(2, false);
        Show(PreviousBtn, false);
        Show(NextBtn, true);
        PlayCat(0, kIdleState);
        SetPriceText(0);
    } else if (old == 2) {
        SetCamera(3, false);
        SetCamera(2, true);
        Show(PreviousBtn, true);
        Show(NextBtn, true);
        PlayCat(1, kPlayState);
        SetPriceText(1);
    }
    TintAndOwnedMark();
}

// Tints the image on the parent of CoinsText by comparing the opening balance with the price at
// Index: with Coins at 100, a price of 150 gives red and a price of 100 gives green. An owned cat
// is tinted by its price too.
void PetStore::TintAndOwnedMark() {
    if (engine::Text* coins = CoinsText.Get()) {
        if (engine::GameObject* parent = coins->GetGameObject().Parent()) {
            if (auto* image = parent->GetComponent<engine::Image>())
                image->SetColor(Coins < PriceOf(Index) ? engine::Color{1, 0, 0, 1} : engine::Color{0, 1, 0, 1});
        }
    }
    if (SavedProgress::IsCatOwned(Index)) SetText(PriceText, std::string(kOwnedText));
}

void PetStore::ShowConfetti() {
    Show(ConfetiParticals, true);
    // A burst already spent on an earlier show starts again.
    engine::GameObject* confetti = ConfetiParticals.Get();
    if (!confetti) return;
    std::vector<engine::ParticleSystem*> emitters;
    confetti->GetComponentsInChildren(emitters);
    for (engine::ParticleSystem* emitter : emitters) emitter->Play();
}

void PetStore::SelectBtn() {
    // One choice per visit: a second tap before the panel opens would run the completion twice (two
    // levels unlocked) or buy a second cat with coins already spent.
    if (m_Chosen) return;
    // Choosing an owned cat moves no coins and pays no reward, but still completes the level.
    if (SavedProgress::IsCatOwned(Index)) {
        m_Chosen = true;
        Show(Fade, true);
        ShowConfetti();
        Invoke("LevelCompFucction", kCompleteDelay);
    } else {
        const int price = PriceOf(Index);
        // The shown affordability follows the opening balance; the purchase also needs the coins saved now.
        if (Coins < price || SavedProgress::Coins() < price) {
            // Returns before m_Chosen is set, so the player can go on browsing and pick another
            // cat.
            Show(NotEnoughCashPanel, true);
            return;
        }
        m_Chosen = true;
        ShowConfetti();
        // The order decides what the texts show. With 500 coins saved, a price of 300 and a Reward
        // of 50, CoinsText reads "200 $" because it is written between the two changes, and
        // RewardText then reads "250 X", the new total and not the reward alone.
        SavedProgress::AddCoins(-price);
        SetText(CoinsText, Money(SavedProgress::Coins()));
        Show(Fade, true);
        Invoke("LevelCompFucction", kCompleteDelay);
        SavedProgress::AddCoins(Reward);
        SetText(RewardText, std::to_string(SavedProgress::Coins()) + " X");
        SavedProgress::SetCatOwned(Index);
    }
    // Reached for an owned cat and for a purchase alike, so the saved selection follows the latest
    // choice.
    SavedProgress::SetCatBought(Index);
}

void PetStore::LevelCompFucction() {
    Show(LevelCompletePanel, true);
    CompleteLevel();
}

void PetStore::CompleteLevel() {
    // A second run would not be harmless: once the activity has moved from 0 to 1 it can equal the
    // newly unlocked level 1, and the rule would then unlock level 2 as well.
    if (m_Completed) return;
    m_Completed = true;
    // The rule compares the activity with the unlocked level, so it must run before the activity
    // advances. With both at 0 it unlocks level 1, and only then does the activity become 1; the
    // other way round 1 would not equal 0 and nothing would unlock.
    SavedProgress::RunUnlockRule();
    if (SavedProgress::Activity() == 0) SavedProgress::SetActivity(1);
}

void PetStore::RestartBtn() { Leave("PetShop"); }
void PetStore::HomeBtn() { Leave("Menu"); }
void PetStore::NextLevelBtn() { Leave("BabyHouseScene"); }

void PetStore::DeletePrefs() { SavedProgress::EraseAll(); }

void PetStore::Leave(std::string_view target) {
    // Index and the signal are used after this call, so the switch must not destroy this store
    // before it returns.
    SceneSwitch::To(*this, target);
    if (OnPetStoreStart.HasListeners()) OnPetStoreStart.Raise(Index);
}

// Coins is not registered, because Start fills it from the saved progress.
PURRVALE_REGISTER(PetStore) {
    type.Field("VC", &PetStore::VC);
    type.Field("Cats", &PetStore::Cats);
    type.Field("Price", &PetStore::Price);
    type.Field("Index", &PetStore::Index);
    type.Field("Reward", &PetStore::Reward);
    type.Field("NextBtn", &PetStore::NextBtn);
    type.Field("PreviousBtn", &PetStore::PreviousBtn);
    type.Field("ConfetiParticals", &PetStore::ConfetiParticals);
    type.Field("NotEnoughCashPanel", &PetStore::NotEnoughCashPanel);
    type.Field("Fade", &PetStore::Fade);
    type.Field("LevelCompletePanel", &PetStore::LevelCompletePanel);
    type.Field("selectbtn", &PetStore::selectbtn);
    type.Field("PriceText", &PetStore::PriceText);
    type.Field("CoinsText", &PetStore::CoinsText);
    type.Field("RewardText", &PetStore::RewardText);
    type.Operation("StartCams", &PetStore::StartCams);
    type.Operation("NextBtnF", &PetStore::NextBtnF);
    type.Operation("PreviousBtnF", &PetStore::PreviousBtnF);
    type.Operation("SelectBtn", &PetStore::SelectBtn);
    // Keep this spelling equal to the string SelectBtn passes to Invoke; the compiler does not
    // check that they match.
    type.Operation("LevelCompFucction", &PetStore::LevelCompFucction);
    type.Operation("RestartBtn", &PetStore::RestartBtn);
    type.Operation("HomeBtn", &PetStore::HomeBtn);
    type.Operation("NextLevelBtn", &PetStore::NextLevelBtn);
    type.Operation("DeletePrefs", &PetStore::DeletePrefs);
}

} // namespace game
