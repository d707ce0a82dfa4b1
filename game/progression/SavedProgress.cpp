/*
 * Gives typed access to the progress values kept as integers in the preference store. Readers
 * clamp what they find, so a damaged save cannot hand an impossible level or balance to the game,
 * and most writers clamp too. The unlock rule, the starter grant and the opening balance are built
 * on those accessors, and several of them depend on whether a key exists, not on its value.
 * RepairSaved and OutOfRange work on the raw stored numbers, because the clamping readers would
 * hide the very errors they look for.
 */
#include "game/progression/SavedProgress.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include <algorithm>
#include <limits>

namespace game {

namespace {

// A missing store and a missing key both read as 0, so callers that must tell absence from a real
// 0 use Has.
int Read(engine::PreferenceStore* store, std::string_view key) { return store ? store->GetInt(key, 0) : 0; }

bool Has(engine::PreferenceStore* store, std::string_view key) { return store && store->HasKey(key); }

void Write(engine::PreferenceStore* store, std::string_view key, int value) {
    if (!store) {
        engine::Log::Warning("Progress: no preference store, \"" + std::string(key) + "\" = " +
                             std::to_string(value) + " not saved");
        return;
    }
    store->SetInt(key, value);
}

// This range is for the level being played; the highest unlocked level has its own limit,
// kHighestUnlock.
int ClampLevel(int level) { return std::clamp(level, SavedProgress::kFirstLevel, SavedProgress::kLastLevel); }

} // namespace

engine::PreferenceStore* SavedProgress::Store() {
    engine::World* world = engine::World::Current();
    return world ? world->Service<engine::PreferenceStore>() : nullptr;
}

std::string SavedProgress::CatKey(int index) { return std::string(kCatPrefix) + std::to_string(index); }

int SavedProgress::Activity(engine::PreferenceStore* store) { return ClampLevel(Read(store, kActivity)); }

void SavedProgress::SetActivity(int level, engine::PreferenceStore* store) {
    const int clamped = ClampLevel(level);
    if (clamped != level)
        engine::Log::Warning("Progress: level " + std::to_string(level) + " does not exist, using " +
                             std::to_string(clamped));
    Write(store, kActivity, clamped);
}

int SavedProgress::UnlockLevel(engine::PreferenceStore* store) {
    return std::clamp(Read(store, kUnlockLevel), kFirstLevel, kHighestUnlock);
}

void SavedProgress::SetUnlockLevel(int level, engine::PreferenceStore* store) {
    Write(store, kUnlockLevel, std::clamp(level, kFirstLevel, kHighestUnlock));
}

// Levels unlock in one unbroken run from the first, so a single number answers for each of them.
bool SavedProgress::IsLevelUnlocked(int level, engine::PreferenceStore* store) {
    return level >= kFirstLevel && level <= UnlockLevel(store);
}

bool SavedProgress::HasWatchVideoLevel(engine::PreferenceStore* store) { return Has(store, kWatchVideoLevel); }

// Returns 0 while the key is absent. A stored value is clamped to one above the unlocked level's
// range, as the offered level sits one above the unlocked one.
int SavedProgress::WatchVideoLevel(engine::PreferenceStore* store) {
    if (!Has(store, kWatchVideoLevel)) return 0;
    return std::clamp(Read(store, kWatchVideoLevel), kFirstLevel + 1, kHighestUnlock + 1);
}

// Stores the number as given; the range is applied when WatchVideoLevel reads it.
void SavedProgress::SetWatchVideoLevel(int level, engine::PreferenceStore* store) {
    Write(store, kWatchVideoLevel, level);
}

bool SavedProgress::HasCoins(engine::PreferenceStore* store) { return Has(store, kCoins); }

int SavedProgress::Coins(engine::PreferenceStore* store) { return std::max(0, Read(store, kCoins)); }

void SavedProgress::SetCoins(int coins, engine::PreferenceStore* store) { Write(store, kCoins, std::max(0, coins)); }

// Adds in long long so that the sum cannot overflow before it is clamped. A balance of 50 with -80
// ends at 0, and the largest int with 1 added stays where it is.
void SavedProgress::AddCoins(int delta, engine::PreferenceStore* store) {
    const long long sum = static_cast<long long>(Coins(store)) + delta;
    const long long lo = 0, hi = std::numeric_limits<int>::max();
    SetCoins(static_cast<int>(std::clamp(sum, lo, hi)), store);
}

// Only an exact 1 counts as owned; an absent key reads as 0.
bool SavedProgress::IsCatOwned(int index, engine::PreferenceStore* store) {
    return index >= 0 && Read(store, CatKey(index)) == 1;
}

void SavedProgress::SetCatOwned(int index, engine::PreferenceStore* store) {
    if (index < 0) {
        engine::Log::Warning("Progress: no cat with index " + std::to_string(index));
        return;
    }
    Write(store, CatKey(index), 1);
}

int SavedProgress::CatBought(engine::PreferenceStore* store) { return std::max(0, Read(store, kCatBought)); }

void SavedProgress::SetCatBought(int index, engine::PreferenceStore* store) { Write(store, kCatBought, index); }

bool SavedProgress::StarterGranted(engine::PreferenceStore* store) { return Has(store, kStarterGranted); }

bool SavedProgress::GuideShown(engine::PreferenceStore* store) { return Has(store, kGuideShown); }

void SavedProgress::MarkGuideShown(engine::PreferenceStore* store) { Write(store, kGuideShown, 1); }

int SavedProgress::Mute(engine::PreferenceStore* store) { return Read(store, kMute); }

void SavedProgress::SetMute(int setting, engine::PreferenceStore* store) { Write(store, kMute, setting); }

// Unlocks the next level only when the current one is the highest unlocked. With both at 2, the
// unlocked level becomes 3 and the watch-video level 4. Replaying level 1 after that returns false
// and changes nothing.
bool SavedProgress::RunUnlockRule(engine::PreferenceStore* store) {
    if (!store) {
        engine::Log::Warning("Progress: no preference store, level unlock not saved");
        return false;
    }
    // Each value is read again at the moment it is needed: a second run for the same level then finds
    // the level no longer the highest and unlocks nothing more.
    if (Activity(store) != UnlockLevel(store)) return false;
    SetUnlockLevel(UnlockLevel(store) + 1, store);
    // Reads the unlocked level back after the line above, so the video level follows the clamped
    // value and not the requested one.
    SetWatchVideoLevel(UnlockLevel(store) + 1, store);
    return true;
}

// Unlike RunUnlockRule, this does not look at the current activity: the video opens the next level
// whichever one was played last. An unlocked level of 3 and a video level of 4 become 4 and 5.
void SavedProgress::WatchVideoUnlock(engine::PreferenceStore* store) {
    if (!store) {
        engine::Log::Warning("Progress: no preference store, watch-video unlock not saved");
        return;
    }
    SetUnlockLevel(UnlockLevel(store) + 1, store);
    SetWatchVideoLevel(WatchVideoLevel(store) + 1, store);
}

bool SavedProgress::GrantStarter(engine::PreferenceStore* store) {
    if (!store || StarterGranted(store)) return false;
    // Reads the raw value, so the starter waits until a positive activity has been saved.
    if (Read(store, kActivity) <= 0) return false;
    SetCatOwned(0, store);
    // Replaces any existing balance. It also creates the coin key, so a later
    // EnsureStartingBalance finds it and adds nothing.
    SetCoins(0, store);
    // Later calls test only that this key exists, which makes the grant a one-time event.
    Write(store, kStarterGranted, 1);
    return true;
}

// Tests for the key and not for a zero balance, so a player who has spent everything is not topped
// up again.
void SavedProgress::EnsureStartingBalance(engine::PreferenceStore* store) {
    if (store && !HasCoins(store)) SetCoins(kStartingBalance, store);
}

void SavedProgress::RepairSaved(engine::PreferenceStore* store) {
    if (!store) return;
    // Logs before it overwrites, so the message can still show the old stored value.
    auto repair = [store](std::string_view key, int value, const char* why) {
        engine::Log::Warning("Progress: saved \"" + std::string(key) + "\" " + std::to_string(store->GetInt(key)) +
                             " " + why + ", using " + std::to_string(value));
        store->SetInt(key, value);
    };
    auto clampKey = [&](std::string_view key, int lo, int hi) {
        // An absent key is left absent, because elsewhere its absence has a meaning of its own,
        // such as a balance not yet granted.
        if (!store->HasKey(key)) return;
        const int value = store->GetInt(key);
        if (value < lo || value > hi) repair(key, std::clamp(value, lo, hi), "is out of range");
    };
    // Must come before the watch-video check below, which takes the repaired unlocked level as its
    // base.
    clampKey(kUnlockLevel, kFirstLevel, kHighestUnlock);
    clampKey(kActivity, kFirstLevel, kLastLevel);
    clampKey(kCoins, 0, std::numeric_limits<int>::max());
    clampKey(kCatBought, 0, std::numeric_limits<int>::max());
    // The watch-video button always sits just above the highest unlocked level; a pair out of step would
    // let a video open a level that nothing unlocked. An absent "Wv" is left absent: it tells level
    // selection that this is its first visit.
    if (store->HasKey(kWatchVideoLevel)) {
        const int unlocked = store->GetInt(kUnlockLevel);
        if (store->GetInt(kWatchVideoLevel) != unlocked + 1)
            repair(kWatchVideoLevel, unlocked + 1, "does not follow \"Unlock_level\"");
    }
}

// The read-only counterpart of RepairSaved: it describes problems and changes nothing. The ranges
// are written out in both places, so change them together.
std::vector<std::string> SavedProgress::OutOfRange(engine::PreferenceStore* store) {
    std::vector<std::string> problems;
    if (!store) return problems;
    auto check = [&](std::string_view key, int lo, int hi) {
        if (!store->HasKey(key)) return;
        const int value = store->GetInt(key);
        if (value < lo || value > hi)
            problems.push_back("\"" + std::string(key) + "\" is " + std::to_string(value) + ", outside " + std::to_string(lo) +
                               " to " + std::to_string(hi));
    };
    check(kUnlockLevel, kFirstLevel, kHighestUnlock);
    check(kActivity, kFirstLevel, kLastLevel);
    check(kCoins, 0, std::numeric_limits<int>::max());
    check(kCatBought, 0, std::numeric_limits<int>::max());
    // Compares the two raw values. If the unlocked level is too high but the video level is one
    // above it, only the first is listed, although RepairSaved would rewrite both.
    if (store->HasKey(kWatchVideoLevel) && store->GetInt(kWatchVideoLevel) != store->GetInt(kUnlockLevel) + 1)
        problems.push_back("\"Wv\" is " + std::to_string(store->GetInt(kWatchVideoLevel)) + ", not one above \"Unlock_level\" " +
                           std::to_string(store->GetInt(kUnlockLevel)));
    return problems;
}

// Clears the whole store, including the mute setting. With the coin key gone, the next
// EnsureStartingBalance grants the opening balance again.
void SavedProgress::EraseAll(engine::PreferenceStore* store) {
    if (store) store->DeleteAll();
}

} // namespace game
