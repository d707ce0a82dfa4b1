// The player's progress between runs: the preference keys the game keeps and the shared rules that change them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace game {

/// Every value is read from the store when asked and written the moment it changes; nothing is cached
/// here. Each helper takes the store to use and defaults to the running world's one. With no store
/// (tools, tests without one) reads give the first-start values and writes are dropped with a warning,
/// so callers never have to check.
class SavedProgress {
public:
    // Key texts. They are what existing players' saves hold: never rename them.
    static constexpr std::string_view kActivity = "Activity";
    static constexpr std::string_view kUnlockLevel = "Unlock_level";
    static constexpr std::string_view kWatchVideoLevel = "Wv";
    static constexpr std::string_view kCoins = "coins";
    static constexpr std::string_view kCatPrefix = "cat";   // followed by the cat index: cat0, cat1, ...
    static constexpr std::string_view kCatBought = "catbought";
    static constexpr std::string_view kStarterGranted = "C";
    static constexpr std::string_view kGuideShown = "G";
    static constexpr std::string_view kMute = "Mute";

    static constexpr int kFirstLevel = 0;   // the pet store
    static constexpr int kLastLevel = 9;
    static constexpr int kLevelCount = kLastLevel + 1;
    /// "Unlock_level" reaches one past the last level when level 9 is completed at the top.
    static constexpr int kHighestUnlock = kLevelCount;
    static constexpr int kStartingBalance = 1000;
    static constexpr int kMuted = 1;
    static constexpr int kSoundOn = 2;

    /// The running world's preference store, or null when there is no world or it has none.
    static engine::PreferenceStore* Store();
    /// "cat" followed by the index in decimal digits.
    static std::string CatKey(int index);

    /// The level being played or about to be played, always within 0 to 9 (a save edited out of that
    /// range reads as the nearest level, so list look-ups by level stay in bounds).
    static int Activity(engine::PreferenceStore* store = Store());
    /// Out-of-range levels are clamped into 0 to 9 and logged.
    static void SetActivity(int level, engine::PreferenceStore* store = Store());

    /// Highest unlocked level; 0 to this value can be played. Read within 0 to kHighestUnlock.
    static int UnlockLevel(engine::PreferenceStore* store = Store());
    static void SetUnlockLevel(int level, engine::PreferenceStore* store = Store());
    static bool IsLevelUnlocked(int level, engine::PreferenceStore* store = Store());

    /// The level that carries the watch-video unlock button; absent (0) until level selection first
    /// starts, then read within 1 to kHighestUnlock + 1.
    static bool HasWatchVideoLevel(engine::PreferenceStore* store = Store());
    static int WatchVideoLevel(engine::PreferenceStore* store = Store());
    static void SetWatchVideoLevel(int level, engine::PreferenceStore* store = Store());

    static bool HasCoins(engine::PreferenceStore* store = Store());
    static int Coins(engine::PreferenceStore* store = Store());
    static void SetCoins(int coins, engine::PreferenceStore* store = Store());
    /// The balance never goes below 0: reads of a negative saved value give 0 and writes stop at 0.
    /// Adds `delta` (negative to spend), saturating at 0 and the integer limit instead of wrapping.
    static void AddCoins(int delta, engine::PreferenceStore* store = Store());

    /// Negative indices are never owned and never written.
    static bool IsCatOwned(int index, engine::PreferenceStore* store = Store());
    static void SetCatOwned(int index, engine::PreferenceStore* store = Store());
    static int CatBought(engine::PreferenceStore* store = Store());
    static void SetCatBought(int index, engine::PreferenceStore* store = Store());

    static bool StarterGranted(engine::PreferenceStore* store = Store());
    static bool GuideShown(engine::PreferenceStore* store = Store());
    static void MarkGuideShown(engine::PreferenceStore* store = Store());

    /// kMuted, kSoundOn, or 0 when never set (the menu then leaves the volume alone).
    static int Mute(engine::PreferenceStore* store = Store());
    static void SetMute(int setting, engine::PreferenceStore* store = Store());

    /// Completing the highest unlocked level opens the next one (and moves the watch-video button
    /// along); replaying an earlier level unlocks nothing. True when a level was unlocked.
    static bool RunUnlockRule(engine::PreferenceStore* store = Store());
    /// The watch-video button's unlock: one more level whatever is being played.
    static void WatchVideoUnlock(engine::PreferenceStore* store = Store());
    /// For a player reaching a house level without having been through the store: owns cat 0, balance
    /// 0. Made once per save and never at level 0. True when granted now.
    static bool GrantStarter(engine::PreferenceStore* store = Store());
    /// The store's first-visit balance: writes 1000 only when no balance was ever saved.
    static void EnsureStartingBalance(engine::PreferenceStore* store = Store());
    /// Brings a save edited by hand or by an older version back into the game's ranges, once, when the
    /// store is opened: levels into 0 to 9 (highest unlock to 10), balance and chosen cat not negative,
    /// and "Wv" one above "Unlock_level". Every change is logged; good values are left alone.
    static void RepairSaved(engine::PreferenceStore* store = Store());
    /// What of the save is outside the ranges RepairSaved brings it into, one line per key; empty when
    /// all is in range. For soak runs, which check the save the game itself wrote.
    static std::vector<std::string> OutOfRange(engine::PreferenceStore* store = Store());
    /// Back to a first start: every key of the store goes, the advertising glue's included.
    static void EraseAll(engine::PreferenceStore* store = Store());
};

} // namespace game
