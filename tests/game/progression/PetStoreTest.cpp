// The pet store of content/scenes/PetShop.json, driven by taps on its buttons: the balance, browsing the
// three cats, buying, choosing, the not-enough-cash panel and the store's completion as level 0.
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progression/PetStore.h"
#include "tests/game/progression/ProgressionSession.h"
#include <vector>

using namespace progression_test;
using game::PetStore;

namespace {

// Paths into the PetShop scene that several tests share; renaming one of these objects in the
// scene means changing it here.
const std::string kPrice = "Canvas/Browse/PricePanel/PriceText";
const std::string kCoins = "Canvas/CoinsBg/CoinsText";
const std::string kReward = "Canvas/LevelCompletePanel/Card/Face/RewardBox/RewardText";
const std::string kComplete = "Canvas/LevelCompletePanel";
const std::string kNotEnough = "Canvas/NotEnoughCashPanel";

// Each test gets a new session. Open ends with the first cat in view, so tests count their taps on
// the arrows from index 0.
class PetStoreVisit : public ::testing::Test {
protected:
    /// Opens the store and leaves the opening view for the first cat, as a player does.
    void Open(ProgressionSession::Keys keys = {}) {
        s.Open("PetShop", keys);
        s.Tap("Canvas/Opening/ShopButton");
    }
    std::string Text(const std::string& path) { return s.Get<engine::Text>(path).text; }
    engine::Color Tint() { return s.Get<engine::Image>("Canvas/CoinsBg").color; }
    // The camera number is one ahead of the cat's: cat 0 is seen through VC1 and cat 2 through
    // VC3. VC0 is expected to be off once browsing has begun.
    bool CameraOn(int i) { return s.Shown("Cameras/VC" + std::to_string(i)); }
    bool CatPlays(int cat, const char* state) {
        return s.Get<engine::Animator>("Cat" + std::to_string(cat)).GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    // Counts the particles alive in all emitters under the object, so confetti that is shown but
    // emits nothing gives 0.
    int Confetti() {
        std::vector<engine::ParticleSystem*> emitters;
        s.Find("Confetti").GetComponentsInChildren(emitters);
        int n = 0;
        for (auto* e : emitters) n += e->ParticleCount();
        return n;
    }

    ProgressionSession s;
};

// The exact comparison works because 0 and 1 have exact float values; a tint caught part of the
// way between two colours would match neither helper.
bool IsRed(const engine::Color& c) { return c.r == 1 && c.g == 0 && c.b == 0 && c.a == 1; }
bool IsGreen(const engine::Color& c) { return c.r == 0 && c.g == 1 && c.b == 0 && c.a == 1; }

} // namespace

TEST_F(PetStoreVisit, FirstVisitStartsWithAThousandCoins) {
    Open();
    EXPECT_EQ(s.Pref("coins"), 1000);
    EXPECT_EQ(Text(kCoins), "1000 $");
    EXPECT_EQ(PetStore::instance->Coins, 1000);
    EXPECT_EQ(ProgressionSession::ErrorsAbout("PetShop"), "");
    EXPECT_EQ(ProgressionSession::ErrorsAbout("animation/"), "");
}

TEST_F(PetStoreVisit, ASavedBalanceIsShownAndKept) {
    // A stored 0 is not the same as no key: only a store without the key starts at 1000.
    Open({{"coins", 0}});
    EXPECT_EQ(s.Pref("coins"), 0) << "a spent balance is not topped up again";
    EXPECT_EQ(Text(kCoins), "0 $");
}

TEST_F(PetStoreVisit, ArrowsStepThroughTheCatsUnderTheirOwnCameras) {
    // Owning cat 0 makes its label read Owned, so the same walk shows both forms of the price
    // text.
    Open({{"coins", 1000}, {"cat0", 1}});
    EXPECT_EQ(Text(kPrice), "Owned");
    EXPECT_FALSE(CameraOn(0));
    EXPECT_TRUE(CameraOn(1));
    EXPECT_FALSE(s.Shown("Canvas/Browse/PreviousButton")) << "no previous at the first cat";
    EXPECT_TRUE(s.Shown("Canvas/Browse/NextButton"));

    s.Tap("Canvas/Browse/NextButton");
    EXPECT_EQ(PetStore::instance->Index, 1);
    EXPECT_EQ(Text(kPrice), "300 $");
    EXPECT_TRUE(CameraOn(2));
    EXPECT_FALSE(CameraOn(1));
    EXPECT_TRUE(s.Shown("Canvas/Browse/PreviousButton"));
    EXPECT_TRUE(CatPlays(1, "B_play"));

    s.Tap("Canvas/Browse/NextButton");
    EXPECT_EQ(PetStore::instance->Index, 2);
    EXPECT_EQ(Text(kPrice), "600 $");
    EXPECT_TRUE(CameraOn(3));
    EXPECT_FALSE(s.Shown("Canvas/Browse/NextButton")) << "no next at the last cat";
    EXPECT_TRUE(CatPlays(2, "A_idle"));

    // Two steps back from index 2 return to 0, where the label, camera and arrows must be as they
    // were at the start.
    s.Tap("Canvas/Browse/PreviousButton");
    s.Tap("Canvas/Browse/PreviousButton");
    EXPECT_EQ(PetStore::instance->Index, 0);
    EXPECT_EQ(Text(kPrice), "Owned");
    EXPECT_TRUE(CameraOn(1));
    EXPECT_FALSE(CameraOn(2));
    EXPECT_FALSE(CameraOn(3));
    EXPECT_FALSE(s.Shown("Canvas/Browse/PreviousButton"));
    EXPECT_TRUE(CatPlays(0, "A_idle"));
}

TEST_F(PetStoreVisit, BuyingCatOneSpendsThePriceAddsTheRewardAndCompletesLaterOn) {
    Open({{"coins", 1000}});
    s.Tap("Canvas/Browse/NextButton");
    EXPECT_TRUE(IsGreen(Tint()));
    s.Tap("Canvas/Browse/SelectButton");

    // The shown balance has only the price taken off, 1000 - 300 = 700. The reward of 50 goes into
    // the stored coins and the panel's text, so those two say 750.
    EXPECT_EQ(Text(kCoins), "700 $");
    EXPECT_EQ(Text(kReward), "750 X");
    EXPECT_EQ(s.Pref("coins"), 750);
    EXPECT_EQ(s.Pref("cat1"), 1);
    EXPECT_EQ(s.Pref("catbought"), 1);
    EXPECT_TRUE(s.Shown("Canvas/Fade"));
    EXPECT_TRUE(s.Shown("Confetti"));
    EXPECT_GT(Confetti(), 0);

    // The panel and the unlock wait 1.5 s of game time.
    s.StepSeconds(1.3);
    EXPECT_FALSE(s.Shown(kComplete));
    EXPECT_EQ(s.Pref("Unlock_level"), 0);
    s.StepSeconds(0.3);
    EXPECT_TRUE(s.Shown(kComplete));
    // The store counts as level 0, so finishing it for the first time opens level 1, moves the
    // video offer to level 2 and makes level 1 the current activity.
    EXPECT_EQ(s.Pref("Unlock_level"), 1);
    EXPECT_EQ(s.Pref("Wv"), 2);
    EXPECT_EQ(s.Pref("Activity"), 1);
}

TEST_F(PetStoreVisit, TooFewCoinsOpenTheNotEnoughCashPanelAndChangeNothing) {
    // One coin short of the price of 300, the closest balance that must still be refused.
    Open({{"coins", 299}});
    s.Tap("Canvas/Browse/NextButton");
    EXPECT_TRUE(IsRed(Tint()));
    s.Tap("Canvas/Browse/SelectButton");

    EXPECT_TRUE(s.Shown(kNotEnough));
    // Longer than the 1.5 s wait, so a completion wrongly started by the refused purchase would
    // have shown by now.
    s.StepSeconds(2.0);
    EXPECT_FALSE(s.Shown(kComplete));
    EXPECT_FALSE(s.Shown("Confetti"));
    EXPECT_EQ(s.Pref("coins"), 299);
    EXPECT_EQ(s.Pref("cat1"), 0);
    // The key itself is looked for because 0 is a real value here: it would mean that cat 0 had
    // been chosen.
    EXPECT_FALSE(s.Prefs().HasKey("catbought"));
    EXPECT_FALSE(s.Prefs().HasKey("Unlock_level"));
    EXPECT_EQ(Text(kCoins), "299 $");

    s.Tap("Canvas/NotEnoughCashPanel/Card/Face/OkButton");
    EXPECT_FALSE(s.Shown(kNotEnough));
}

TEST_F(PetStoreVisit, AffordabilityUsesTheBalanceReadWhenTheStoreOpened) {
    Open({{"coins", 700}});
    s.Tap("Canvas/Browse/NextButton");
    s.Tap("Canvas/Browse/SelectButton");
    // 700 - 300 + 50 = 450. The rest of the test relies on this purchase having gone through.
    ASSERT_EQ(s.Pref("coins"), 450);

    // Still in the same visit: the chosen cat is final until the panel opens, so neither the arrows nor
    // a second select are taken; nothing more is spent.
    PetStore& store = *PetStore::instance;
    // Calling the methods directly tests the refusal in the store itself, whatever the buttons on
    // screen would allow. A second purchase of cat 1 would leave 450 - 300 + 50 = 200 coins.
    store.NextBtnF();
    EXPECT_EQ(store.Index, 1);
    store.SelectBtn();
    EXPECT_EQ(s.Pref("cat2"), 0);
    EXPECT_EQ(s.Pref("catbought"), 1);
    EXPECT_EQ(s.Pref("coins"), 450);
}

TEST_F(PetStoreVisit, TintFollowsTheBalanceReadWhenTheStoreOpened) {
    Open({{"coins", 700}});
    // The balance shown and judged is the one read at the start, not what is stored later.
    s.Prefs().SetInt("coins", 100);
    s.Tap("Canvas/Browse/NextButton");
    EXPECT_TRUE(IsGreen(Tint())) << "300 against the 700 read at the start";
}

TEST_F(PetStoreVisit, ChoosingAnOwnedCatSpendsNothingAndStillCompletes) {
    // The last choice was cat 1 and the selection is cat 0, so catbought has to change to 0
    // although both are owned. The high unlock makes this a replay of level 0.
    Open({{"coins", 500}, {"cat0", 1}, {"cat1", 1}, {"catbought", 1}, {"Activity", 0}, {"Unlock_level", 5}, {"Wv", 6}});
    s.Tap("Canvas/Browse/SelectButton");
    EXPECT_EQ(s.Pref("catbought"), 0);
    EXPECT_EQ(s.Pref("coins"), 500);
    s.StepSeconds(1.6);
    EXPECT_TRUE(s.Shown(kComplete));
    EXPECT_EQ(s.Pref("Unlock_level"), 5) << "a replayed store unlocks nothing";
    EXPECT_EQ(s.Pref("Wv"), 6);
    // Activity still moves on to level 1, even though the replay leaves the unlock and the video
    // key alone.
    EXPECT_EQ(s.Pref("Activity"), 1);
}

TEST_F(PetStoreVisit, ThePanelButtonsLeaveForTheirScenes) {
    struct Case {
        const char* button;
        const char* target;
    };
    for (const Case& c : {Case{"RestartButton", "PetShop"}, Case{"HomeButton", "Menu"},
                          Case{"NextLevelButton", "BabyHouseScene"}}) {
        SCOPED_TRACE(c.button);
        // Each button leaves the scene, so every case buys again in a new session.
        ProgressionSession visit;
        visit.Open("PetShop", {{"coins", 1000}});
        visit.Tap("Canvas/Opening/ShopButton");
        visit.Tap("Canvas/Browse/NextButton");
        visit.Tap("Canvas/Browse/SelectButton");
        visit.StepSeconds(1.6);
        ASSERT_TRUE(visit.Shown(kComplete));

        std::vector<int> raised;
        // Connected after the purchase, so only events raised by the panel button are counted. The
        // value is the index of the cat just bought, 1.
        const int id = PetStore::OnPetStoreStart.Connect([&](int cat) { raised.push_back(cat); });
        visit.Tap(kComplete + "/Card/Face/" + c.button);
        PetStore::OnPetStoreStart.Disconnect(id);
        EXPECT_EQ(raised, std::vector<int>{1});
        EXPECT_EQ(visit.CurrentScene(), c.target);
        visit.StepSeconds(0.5);
        if (std::string(c.target) != "BabyHouseScene") {
            EXPECT_TRUE(visit.Loaded(c.target));
        }
        if (std::string(c.target) == "PetShop") {
            // A restart is a new visit: it reads the balance left by the purchase.
            ASSERT_TRUE(PetStore::instance);
            // The purchase was made at index 1, so 0 here shows that the selection did not carry
            // over; the 750 is 1000 - 300 + 50.
            EXPECT_EQ(PetStore::instance->Index, 0);
            EXPECT_EQ(PetStore::instance->Coins, 750);
            EXPECT_FALSE(visit.Shown(kComplete));
        } else {
            EXPECT_FALSE(visit.Loaded("PetShop"));
        }
    }
}

TEST_F(PetStoreVisit, DeletePrefsReturnsToAFirstStart) {
    Open({{"coins", 40}, {"cat2", 1}, {"Unlock_level", 4}});
    PetStore::instance->DeletePrefs();
    // The whole store must be empty, including keys that the visit wrote itself and not just the
    // three set above.
    EXPECT_TRUE(s.Prefs().All().empty());
}

TEST_F(PetStoreVisit, EachCatWearsItsOwnCoatOnTheSameModel) {
    Open();
    auto colour = [&](int cat, const char* part) {
        return s.Get<engine::MeshRenderer>("Cat" + std::to_string(cat) + "/Model/Torso/" + part).color;
    };
    // Alpha is left out, so two coats that differ only in transparency count as the same.
    auto same = [](const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    // Starting b at a + 1 takes each pair once: 0 and 1, 0 and 2, 1 and 2.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            SCOPED_TRACE("cats " + std::to_string(a) + " and " + std::to_string(b));
            EXPECT_FALSE(same(colour(a, "TorsoMesh"), colour(b, "TorsoMesh")));
            EXPECT_FALSE(same(colour(a, "Stripe1"), colour(b, "Stripe1")));
            // Only the coat changes: eyes keep the model's colour.
            EXPECT_TRUE(same(colour(a, "Head/EyeL"), colour(b, "Head/EyeL")));
        }
}
