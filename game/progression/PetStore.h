// The pet store of level 0: browse the cats, buy or choose one, and leave for the house, the store or the menu.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace game {

/// Cat k sits under the camera VC[k + 1]; VC[0] is the opening view. Affordability is judged on the
/// balance read at start (`Coins`), so a purchase in the same visit does not change what the store
/// calls affordable. Choosing or buying counts as completing level 0: 1.5 s later (game time) the
/// level-complete panel opens and the unlock rule runs.
class PetStore : public engine::Component {
public:
    /// Raised with the shown cat's index when the store is left through the panel's buttons (the
    /// loading overlay listens).
    using PetStoreStart = engine::Signal<int>;

    static engine::Ref<PetStore> instance;

    std::vector<engine::Ref<engine::GameObject>> VC;
    std::vector<engine::Ref<engine::GameObject>> Cats;
    std::vector<int> Price;
    int Index = 0;
    int Coins = 0;
    int Reward = 0;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> PreviousBtn;
    engine::Ref<engine::GameObject> ConfetiParticals;
    engine::Ref<engine::GameObject> NotEnoughCashPanel;
    engine::Ref<engine::GameObject> Fade;
    engine::Ref<engine::GameObject> LevelCompletePanel;
    engine::Ref<engine::GameObject> selectbtn;
    engine::Ref<engine::Text> PriceText;
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::Text> RewardText;
    static PetStoreStart OnPetStoreStart;

    // Animator states the cats play when shown.
    static constexpr std::string_view kIdleState = "A_idle";
    static constexpr std::string_view kPlayState = "B_play";
    static constexpr std::string_view kOwnedText = "Owned";
    static constexpr float kCompleteDelay = 1.5f;

    void Start() override;
    void OnDestroy() override;

    void StartCams();
    void NextBtnF();
    void PreviousBtnF();
    void SelectBtn();
    void LevelCompFucction();
    void RestartBtn();
    void HomeBtn();
    void NextLevelBtn();
    /// Back to a first start: every stored key goes.
    void DeletePrefs();

    int PriceOf(int cat) const;

private:
    void SetCamera(int index, bool enabled);
    void PlayCat(int cat, std::string_view state);
    void SetPriceText(int cat);
    void TintAndOwnedMark();
    void ShowConfetti();
    void Leave(std::string_view target);
    /// The progress half of the completion, run once per visit.
    void CompleteLevel();

    bool m_Chosen = false;      // a cat was chosen or bought this visit: no further choice is taken
    bool m_Completed = false;   // the visit's completion has been saved
};

} // namespace game
