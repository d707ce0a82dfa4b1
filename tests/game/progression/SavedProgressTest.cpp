/*
 * Checks the rules by which player progress is kept as integers in a preference store: the key
 * text behind each accessor, the keys that count by mere presence, when a level opens, when the
 * starter cat is granted, and how coins and indices are clamped. The fixture opens a store on disk
 * and registers it with an engine::World; the static SavedProgress calls are given no store there
 * and find it through that service. Many tests write through SavedProgress and check the raw
 * store, or the reverse, so that a wrong key cannot hide behind a matching mistake. The last two
 * tests do without the fixture, to cover a missing service and a store passed in explicitly.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/progression/SavedProgress.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

using engine::PreferenceStore;
using game::SavedProgress;

namespace {

// A real store in a fresh folder, installed as the world's service the way the program does it.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep the folders apart, so test processes running at
        // the same time do not share saves.
        m_Dir = std::filesystem::temp_directory_path() /
                ("purrvale-progress-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that crashed may have left a folder under a process id now reused, and its keys
        // would break the tests that expect an empty store.
        std::filesystem::remove_all(m_Dir);
        Reopen();
    }
    void TearDown() override {
        // The world holds a plain pointer to the store, so it is withdrawn before the store is
        // destroyed. The folder goes last, when no store has it open.
        m_World.SetService<PreferenceStore>(nullptr);
        m_Store.reset();
        std::filesystem::remove_all(m_Dir);
    }
    // Writes everything to disk, drops the store and opens a new one on the same folder.
    void Reopen() {
        // On the first call, from SetUp, there is no store yet and nothing to flush.
        if (m_Store) m_Store->Flush();
        m_World.SetService<PreferenceStore>(nullptr);
        m_Store.reset();
        m_Store = std::make_unique<PreferenceStore>([](int, const std::string&) {});
        // A failed open leaves only this function, with no service registered. After SetUp the
        // test body is then skipped, but a body that called Reopen itself carries on.
        ASSERT_TRUE(m_Store->Open(m_Dir));
        m_World.SetService<PreferenceStore>(m_Store.get());
    }
    PreferenceStore& Store() { return *m_Store; }

    engine::World m_World;
    std::filesystem::path m_Dir;
    std::unique_ptr<PreferenceStore> m_Store;
};

} // namespace

TEST_F(ProgressTest, FirstStartReadsEveryValueAsItsDefault) {
    // SavedProgress was never handed the store, so this shows that it finds the one registered
    // with the world; the other checks here depend on that.
    EXPECT_EQ(SavedProgress::Store(), &Store());
    EXPECT_EQ(SavedProgress::Activity(), 0);
    EXPECT_EQ(SavedProgress::UnlockLevel(), 0);
    // The highest unlocked level is itself playable, so an absent key, read as 0, still leaves
    // level 0 open.
    EXPECT_TRUE(SavedProgress::IsLevelUnlocked(0));
    EXPECT_FALSE(SavedProgress::IsLevelUnlocked(1));
    EXPECT_FALSE(SavedProgress::HasWatchVideoLevel());
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 0);
    EXPECT_FALSE(SavedProgress::HasCoins());
    EXPECT_EQ(SavedProgress::Coins(), 0);
    for (int cat = 0; cat < 3; ++cat) EXPECT_FALSE(SavedProgress::IsCatOwned(cat)) << cat;
    EXPECT_EQ(SavedProgress::CatBought(), 0);
    EXPECT_FALSE(SavedProgress::StarterGranted());
    EXPECT_FALSE(SavedProgress::GuideShown());
    EXPECT_EQ(SavedProgress::Mute(), 0);
    // Reading must not create keys: presence is information for several of them.
    EXPECT_TRUE(Store().All().empty());
}

TEST_F(ProgressTest, AccessorsWriteUnderTheKeyTextsExistingSavesUse) {
    SavedProgress::SetActivity(3);
    SavedProgress::SetUnlockLevel(4);
    SavedProgress::SetWatchVideoLevel(5);
    SavedProgress::SetCoins(120);
    SavedProgress::SetCatOwned(2);
    SavedProgress::SetCatBought(2);
    SavedProgress::MarkGuideShown();
    SavedProgress::SetMute(SavedProgress::kMuted);
    // The whole map is compared, so a stray extra key fails as well as a renamed one. Under a
    // renamed key, values in existing saves would read as absent.
    const PreferenceStore::Map expected{{"Activity", 3}, {"Unlock_level", 4}, {"Wv", 5},       {"coins", 120},
                                        {"cat2", 1},     {"catbought", 2},    {"G", 1},        {"Mute", 1}};
    EXPECT_EQ(Store().All(), expected);
    EXPECT_EQ(SavedProgress::CatKey(0), "cat0");
    EXPECT_EQ(SavedProgress::CatKey(12), "cat12");
}

TEST_F(ProgressTest, AccessorsReadWhatOtherCodeWroteUnderTheSameKeys) {
    Store().SetInt("Activity", 7);
    Store().SetInt("Unlock_level", 8);
    Store().SetInt("Wv", 9);
    Store().SetInt("coins", 450);
    Store().SetInt("cat1", 1);
    Store().SetInt("catbought", 1);
    Store().SetInt("C", 1);
    Store().SetInt("G", 1);
    Store().SetInt("Mute", 2);
    EXPECT_EQ(SavedProgress::Activity(), 7);
    EXPECT_EQ(SavedProgress::UnlockLevel(), 8);
    EXPECT_TRUE(SavedProgress::IsLevelUnlocked(8));
    EXPECT_FALSE(SavedProgress::IsLevelUnlocked(9));
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 9);
    EXPECT_EQ(SavedProgress::Coins(), 450);
    EXPECT_FALSE(SavedProgress::IsCatOwned(0));
    EXPECT_TRUE(SavedProgress::IsCatOwned(1));
    EXPECT_EQ(SavedProgress::CatBought(), 1);
    EXPECT_TRUE(SavedProgress::StarterGranted());
    EXPECT_TRUE(SavedProgress::GuideShown());
    // A stored 2 means sound on and 1 means muted, while an absent key reads as 0, so a choice
    // made by the player can be told from no choice.
    EXPECT_EQ(SavedProgress::Mute(), SavedProgress::kSoundOn);
}

// These checks ask whether the key exists, not whether its value is nonzero. Testing the value
// instead would, for example, make a balance spent down to 0 look as if none had been saved.
TEST_F(ProgressTest, PresenceFlagsCountEvenWhenTheValueIsZero) {
    Store().SetInt("C", 0);
    Store().SetInt("G", 0);
    Store().SetInt("Wv", 0);
    Store().SetInt("coins", 0);
    EXPECT_TRUE(SavedProgress::StarterGranted());
    EXPECT_TRUE(SavedProgress::GuideShown());
    EXPECT_TRUE(SavedProgress::HasWatchVideoLevel());
    EXPECT_TRUE(SavedProgress::HasCoins());
}

TEST_F(ProgressTest, ValuesSurviveClosingAndReopeningTheStore) {
    SavedProgress::SetActivity(2);
    SavedProgress::SetUnlockLevel(2);
    SavedProgress::SetWatchVideoLevel(3);
    SavedProgress::SetCoins(777);
    SavedProgress::SetCatOwned(1);
    SavedProgress::SetCatBought(1);
    SavedProgress::MarkGuideShown();
    SavedProgress::SetMute(SavedProgress::kSoundOn);
    // Activity and unlock level are both 2, so the rule raises the unlock level to 3 and the
    // watch-video level to 4. The grant then adds cat 0 and replaces the 777 coins with 0, which
    // is why those values are expected after reopening.
    ASSERT_TRUE(SavedProgress::RunUnlockRule());
    ASSERT_TRUE(SavedProgress::GrantStarter());

    Reopen();

    EXPECT_EQ(SavedProgress::Activity(), 2);
    EXPECT_EQ(SavedProgress::UnlockLevel(), 3);
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 4);
    EXPECT_EQ(SavedProgress::Coins(), 0);
    EXPECT_TRUE(SavedProgress::IsCatOwned(0));
    EXPECT_TRUE(SavedProgress::IsCatOwned(1));
    EXPECT_EQ(SavedProgress::CatBought(), 1);
    EXPECT_TRUE(SavedProgress::StarterGranted());
    EXPECT_TRUE(SavedProgress::GuideShown());
    EXPECT_EQ(SavedProgress::Mute(), SavedProgress::kSoundOn);
    // The grant is remembered across runs, so a later run does not zero the balance again.
    SavedProgress::SetCoins(300);
    EXPECT_FALSE(SavedProgress::GrantStarter());
    EXPECT_EQ(SavedProgress::Coins(), 300);
}

namespace {
// One row of the unlock table: the keys stored beforehand, the expected return value, and the
// expected keys afterwards.
struct UnlockCase {
    const char* name;
    std::optional<int> activity, unlock, wv;   // nullopt: key absent
    bool unlocks;
    int unlockAfter;
    // nullopt means that the key must be absent after the rule has run.
    std::optional<int> wvAfter;
};
} // namespace

TEST_F(ProgressTest, UnlockRuleOpensTheNextLevelOnlyWhenTheHighestIsCompleted) {
    // The rule fires only when the level played equals the highest unlocked one; a higher level
    // does not count, as the row with 3 against 2 shows. It then stores unlock + 1, and a
    // watch-video level one above that. The latter is derived, not incremented: with 5, 5 and a
    // stale 2 it becomes 7, not 3. The unlock level is not held to the ten levels, so 9 becomes
    // 10.
    const UnlockCase cases[] = {
        {"first start, pet store done", std::nullopt, std::nullopt, std::nullopt, true, 1, 2},
        {"after level selection opened", 0, 0, 1, true, 1, 2},
        {"highest level completed", 6, 6, 7, true, 7, 8},
        {"earlier level replayed", 4, 6, 7, false, 6, 7},
        {"stale watch-video level is repaired", 5, 5, 2, true, 6, 7},
        {"last level completed", 9, 9, 10, true, 10, 11},
        {"level above the unlocked one", 3, 2, 3, false, 2, 3},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store, or a key left by the row before would stand in for
        // one meant to be absent.
        Store().DeleteAll();
        if (c.activity) Store().SetInt("Activity", *c.activity);
        if (c.unlock) Store().SetInt("Unlock_level", *c.unlock);
        if (c.wv) Store().SetInt("Wv", *c.wv);
        const int activityBefore = Store().GetInt("Activity");

        EXPECT_EQ(SavedProgress::RunUnlockRule(), c.unlocks);

        EXPECT_EQ(Store().GetInt("Unlock_level"), c.unlockAfter);
        EXPECT_EQ(Store().HasKey("Wv"), c.wvAfter.has_value());
        if (c.wvAfter) { EXPECT_EQ(Store().GetInt("Wv"), *c.wvAfter); }
        EXPECT_EQ(Store().GetInt("Activity"), activityBefore) << "the rule never moves the level being played";
    }
}

TEST_F(ProgressTest, UnlockRuleRunTwiceForTheSameLevelUnlocksOneLevel) {
    SavedProgress::SetActivity(3);
    SavedProgress::SetUnlockLevel(3);
    SavedProgress::SetWatchVideoLevel(4);
    EXPECT_TRUE(SavedProgress::RunUnlockRule());
    // The first run moved the unlock level to 4 while the level played stayed 3, so the two no
    // longer match and a repeated completion changes nothing.
    EXPECT_FALSE(SavedProgress::RunUnlockRule());
    EXPECT_EQ(SavedProgress::UnlockLevel(), 4);
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 5);
}

TEST_F(ProgressTest, WatchVideoUnlockIgnoresTheLevelBeingPlayed) {
    SavedProgress::SetActivity(1);
    SavedProgress::SetUnlockLevel(3);
    SavedProgress::SetWatchVideoLevel(4);
    // With level 1 played and 3 unlocked, RunUnlockRule would refuse; this call moves the unlock
    // level from 3 to 4 regardless.
    SavedProgress::WatchVideoUnlock();
    EXPECT_EQ(SavedProgress::UnlockLevel(), 4);
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 5);
    EXPECT_EQ(SavedProgress::Activity(), 1);
    // Completing the level the video opened is then the highest again and unlocks the one after.
    SavedProgress::SetActivity(4);
    EXPECT_TRUE(SavedProgress::RunUnlockRule());
    EXPECT_EQ(SavedProgress::UnlockLevel(), 5);
    EXPECT_EQ(SavedProgress::WatchVideoLevel(), 6);
}

namespace {
// One row of the grant table: the level played, whether the grant's marker key exists, the saved
// balance, and whether a grant is expected.
struct GrantCase {
    const char* name;
    std::optional<int> activity;
    bool alreadyGranted;
    std::optional<int> coins;
    bool grants;
};
} // namespace

TEST_F(ProgressTest, StarterGrantOnlyForAFirstHouseLevel) {
    // Two things decide: a level played other than 0, and no "C" key yet. The balance has no say,
    // but a grant resets it, so 1000 becomes 0 and a missing balance becomes a stored 0.
    const GrantCase cases[] = {
        {"first house level with store balance", 1, false, 1000, true},
        {"house level, never visited the store", 4, false, std::nullopt, true},
        {"pet store level", 0, false, 1000, false},
        {"first start, no level yet", std::nullopt, false, std::nullopt, false},
        {"already granted, balance spent", 2, true, 35, false},
        {"already granted, balance earned", 5, true, 2500, false},
    };
    for (const GrantCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store().DeleteAll();
        if (c.activity) Store().SetInt("Activity", *c.activity);
        if (c.alreadyGranted) Store().SetInt("C", 1);
        if (c.coins) Store().SetInt("coins", *c.coins);
        // Comparing complete maps also catches a refused grant that creates a key with a harmless
        // value.
        const PreferenceStore::Map before = Store().All();

        EXPECT_EQ(SavedProgress::GrantStarter(), c.grants);

        if (c.grants) {
            EXPECT_EQ(Store().GetInt("cat0"), 1);
            // Presence is checked apart from the value, because EnsureStartingBalance would fill
            // an absent balance but leaves a stored 0 alone.
            EXPECT_TRUE(Store().HasKey("coins"));
            EXPECT_EQ(Store().GetInt("coins"), 0);
            EXPECT_TRUE(Store().HasKey("C"));
        } else {
            EXPECT_EQ(Store().All(), before) << "a refused grant writes nothing";
        }
    }
}

TEST_F(ProgressTest, StarterGrantIsGivenOnce) {
    SavedProgress::SetActivity(1);
    SavedProgress::SetCoins(1000);
    EXPECT_TRUE(SavedProgress::GrantStarter());
    EXPECT_EQ(SavedProgress::Coins(), 0);
    EXPECT_TRUE(SavedProgress::IsCatOwned(0));

    SavedProgress::AddCoins(400);
    SavedProgress::SetActivity(2);
    // Level 2 would qualify by itself; the marker from the first grant is what protects the 400
    // coins earned since.
    EXPECT_FALSE(SavedProgress::GrantStarter());
    EXPECT_EQ(SavedProgress::Coins(), 400);
}

TEST_F(ProgressTest, StartingBalanceOnlyWhenNoBalanceWasEverSaved) {
    SavedProgress::EnsureStartingBalance();
    EXPECT_EQ(SavedProgress::Coins(), SavedProgress::kStartingBalance);
    // Spending the balance leaves a stored 0, and the key's presence is enough to stop a second
    // top-up.
    SavedProgress::AddCoins(-1000);
    SavedProgress::EnsureStartingBalance();
    EXPECT_EQ(SavedProgress::Coins(), 0) << "a spent balance is not topped up again";
}

TEST_F(ProgressTest, CoinsAddSpendAndSaturateInsteadOfWrapping) {
    // With no balance saved, adding starts from 0.
    SavedProgress::AddCoins(250);
    SavedProgress::AddCoins(-100);
    EXPECT_EQ(SavedProgress::Coins(), 150);
    SavedProgress::SetCoins(std::numeric_limits<int>::max() - 10);
    // The plain sum would pass the int maximum by 240, and signed overflow is undefined behaviour,
    // so the addition has to be limited before it happens.
    SavedProgress::AddCoins(250);
    EXPECT_EQ(SavedProgress::Coins(), std::numeric_limits<int>::max());
    // A balance never goes below nothing, whether spent past it or saved negative.
    SavedProgress::SetCoins(30);
    SavedProgress::AddCoins(-50);
    EXPECT_EQ(SavedProgress::Coins(), 0);
    // Read from the raw store to show that 30 - 50 is already saved as 0, not merely reported as 0
    // by Coins().
    EXPECT_EQ(Store().GetInt("coins"), 0);
    // Written past the accessors, so only the clamp on reading can turn this -40 into 0.
    Store().SetInt("coins", -40);
    EXPECT_EQ(SavedProgress::Coins(), 0);
}

TEST_F(ProgressTest, LevelBeingPlayedStaysWithinTheTenLevels) {
    const struct {
        int stored, read;
    } reads[] = {{0, 0}, {9, 9}, {10, 9}, {42, 9}, {-1, 0}};
    for (const auto& r : reads) {
        Store().SetInt("Activity", r.stored);
        EXPECT_EQ(SavedProgress::Activity(), r.read) << r.stored;
    }
    // Clears whatever the reads above logged, so the count below belongs to the write of 12 alone.
    engine::Log::ClearHistory();
    SavedProgress::SetActivity(12);
    // The raw store shows that the clamp is applied on writing too; Activity() would return 9 even
    // for a stored 12.
    EXPECT_EQ(Store().GetInt("Activity"), 9);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 1);
    SavedProgress::SetActivity(-4);
    EXPECT_EQ(Store().GetInt("Activity"), 0);
}

TEST_F(ProgressTest, NegativeCatIndicesAreNeverOwnedOrWritten) {
    // This is the key that joining "cat" and the index would give, so the refusal must come from
    // the negative index and not from a missing key.
    Store().SetInt("cat-1", 1);
    EXPECT_FALSE(SavedProgress::IsCatOwned(-1));
    Store().DeleteAll();
    SavedProgress::SetCatOwned(-1);
    EXPECT_TRUE(Store().All().empty());
}

TEST_F(ProgressTest, EraseAllReturnsToAFirstStart) {
    SavedProgress::SetActivity(1);
    SavedProgress::SetCoins(1000);
    SavedProgress::GrantStarter();
    SavedProgress::MarkGuideShown();
    Store().SetInt("POP", 1);   // a key of the advertising glue goes too

    SavedProgress::EraseAll();

    EXPECT_TRUE(Store().All().empty());
    EXPECT_FALSE(SavedProgress::GuideShown());
    SavedProgress::EnsureStartingBalance();
    EXPECT_EQ(SavedProgress::Coins(), SavedProgress::kStartingBalance);
    SavedProgress::SetActivity(1);
    EXPECT_TRUE(SavedProgress::GrantStarter()) << "the grant is offered again after erasing";

    // Shows that the erasure also holds on disk. Only "POP" and "G" are checked, because the calls
    // since erasing have written other keys again.
    Reopen();
    EXPECT_FALSE(Store().HasKey("POP"));
    EXPECT_FALSE(Store().HasKey("G"));
}

TEST(ProgressWithoutStore, ReadsDefaultsAndDropsWritesWithAWarning) {
    engine::World world;   // no preference store service
    ASSERT_EQ(SavedProgress::Store(), nullptr);
    engine::Log::ClearHistory();

    SavedProgress::SetActivity(3);
    SavedProgress::SetCoins(50);
    SavedProgress::AddCoins(10);
    SavedProgress::SetCatOwned(0);
    SavedProgress::MarkGuideShown();
    // Without a store the level played and the unlock level both read as 0 and would match, so the
    // missing store itself has to make the rule refuse.
    EXPECT_FALSE(SavedProgress::RunUnlockRule());
    SavedProgress::WatchVideoUnlock();
    EXPECT_FALSE(SavedProgress::GrantStarter());
    SavedProgress::EnsureStartingBalance();
    SavedProgress::EraseAll();

    EXPECT_EQ(SavedProgress::Activity(), 0);
    EXPECT_EQ(SavedProgress::Coins(), 0);
    EXPECT_FALSE(SavedProgress::HasCoins());
    EXPECT_FALSE(SavedProgress::IsCatOwned(0));
    EXPECT_FALSE(SavedProgress::GuideShown());
    EXPECT_EQ(SavedProgress::UnlockLevel(), 0);
    // Only the presence of a warning is fixed, not how many the dropped writes produce. A missing
    // store must not be logged as an error.
    EXPECT_GE(engine::Log::Count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0);
}

TEST(ProgressWithoutStore, ExplicitStoreIsUsedEvenWithoutAWorld) {
    PreferenceStore store([](int, const std::string&) {});   // in memory: never opened
    SavedProgress::SetActivity(2, &store);
    SavedProgress::SetUnlockLevel(2, &store);
    // The rule has to use the given store for its reads as well as its writes: it finds 2 and 2
    // there and leaves 3 and 4, with no service to fall back on.
    EXPECT_TRUE(SavedProgress::RunUnlockRule(&store));
    EXPECT_EQ(store.GetInt("Unlock_level"), 3);
    EXPECT_EQ(store.GetInt("Wv"), 4);
}
