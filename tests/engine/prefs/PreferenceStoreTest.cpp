/*
 * Runs the preference store against real files in a fresh folder for each test and compares three
 * views: the values in memory, the bytes on disk and the messages logged. Most tests put files in
 * place, open a store with the fixture's sink, change values, then save through EndFrame and the
 * writer thread, through Flush, or by closing the store. The result is read back with a separate
 * JSON reader and often by a second store that must load quietly. Files must be inspected only
 * after a Flush, a counted write or the store's destruction, because EndFrame returns before its
 * save is done.
 */
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/NotAFile.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cctype>
#include <climits>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using engine::PreferenceStore;
using testing_support::NotAFile;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Binary mode keeps each byte as it is, which the comparisons of damaged copies need. A file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what was there; the stream closes on return, so a store opened next sees the whole
// text.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The file as the JSON reader sees it, independently of the store.
PreferenceStore::Map ParseMap(const fs::path& file) {
    PreferenceStore::Map values;
    // Text that is not JSON throws here and so fails the calling test.
    json document = json::parse(ReadText(file));
    EXPECT_TRUE(document.is_object()) << file;
    for (const auto& [key, value] : document.items()) values.emplace(key, value.get<int>());
    return values;
}

// "20240131T235959Z", optionally followed by "-2", "-3"...
bool IsUtcStamp(std::string_view text) {
    // The length is checked before any character is read, so a short text gives false. A count of
    // zero gives true, which the last condition below has to allow for.
    auto digits = [&](size_t from, size_t count) {
        if (text.size() < from + count) return false;
        for (size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    // Eight digits fill 0 to 7, T stands at 8, six digits fill 9 to 14 and Z stands at 15: sixteen
    // characters in all.
    if (!digits(0, 8) || text.size() < 16 || text[8] != 'T' || !digits(9, 6) || text[15] != 'Z') return false;
    // For a stamp ending in "Z-2", index 16 is the hyphen and one digit follows. A bare "Z-"
    // passes the digit test with a count of zero and is refused by the size test.
    return text.size() == 16 || (text[16] == '-' && digits(17, text.size() - 17) && text.size() > 17);
}

// Lists what the store set aside for one file name, and fails the test if the rest of a name is
// not a valid stamp.
std::vector<fs::path> DamagedCopies(const fs::path& dir, const std::string& of) {
    // The whole file name is part of the prefix, so copies of prefs.json.bak are not counted as
    // copies of prefs.json.
    const std::string prefix = of + ".damaged-";
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        if (name.rfind(prefix, 0) == 0) {
            EXPECT_TRUE(IsUtcStamp(std::string_view(name).substr(prefix.size()))) << name;
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Tells whether a path still leads to the same file on disk. Zero stands for a file that cannot be
// examined.
ino_t Inode(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Gives each test its own folder and a record of what its stores logged. Stores made in a test
// body are destroyed before the fixture, so a sink's pointer back to it stays valid.
class PreferenceStoreTest : public ::testing::Test {
protected:
    // The test's own name is part of the folder name, so tests do not find each other's files.
    void SetUp() override {
        dir = testing_support::FreshFolder(std::string("prefs-") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    PreferenceStore::LogSink Sink() {
        return [this](int level, const std::string& message) { logged.emplace_back(level, message); };
    }
    // With the default empty fragment every message of that level matches, so Count(level) counts
    // them all.
    int Count(int level, std::string_view fragment = {}) const {
        int count = 0;
        for (const auto& [l, message] : logged)
            if (l == level && message.find(fragment) != std::string::npos) ++count;
        return count;
    }
    std::string Logged() const {
        std::string all;
        for (const auto& [level, message] : logged) all += "  [" + std::to_string(level) + "] " + message + "\n";
        return all;
    }
    // Opens a second store on the folder and expects it to load quietly.
    PreferenceStore::Map ReopenQuietly() {
        // Level 0 messages are allowed. Anything above shows that the files left behind still need
        // repair.
        PreferenceStore store([&](int level, const std::string& message) {
            if (level > 0) ADD_FAILURE() << "reopening logged: " << message;
        });
        EXPECT_TRUE(store.Open(dir));
        // The map is copied into the result before the store is destroyed, so it shows what was
        // loaded.
        return store.All();
    }

    fs::path dir;
    std::vector<std::pair<int, std::string>> logged;
};

TEST_F(PreferenceStoreTest, ReadsSeeWritesAtOnceAndEveryKeyAndValueSurvivesTheFile) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.GetInt("Cash"), 0);
    EXPECT_EQ(store.GetInt("Cash", 7), 7);
    EXPECT_FALSE(store.HasKey("Cash"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json")) << "nothing is written before anything changes";

    // The values include both ends of the int range. The keys need JSON escapes, hold control
    // characters or UTF-8 of several bytes, or are empty.
    const std::vector<std::pair<std::string, int>> table = {
        {"Cash", INT_MAX},
        {"Debt", INT_MIN},
        {"Zero", 0},
        {"quote\"and\\backslash", -1},
        {"line\nbreak\ttab\r\b\f\x01\x1f", 5},
        {"M\xc3\xbcnze \xf0\x9f\x90\xb1", 42},   // "Münze" and a cat face
        {"", 3},
        {"slash/and.dot", 9},
    };
    PreferenceStore::Map expected;
    for (const auto& [key, value] : table) {
        store.SetInt(key, value);
        EXPECT_TRUE(store.HasKey(key)) << key;
        // The fallback 1234 is in no row, so a key that was not found cannot pass as a stored
        // value.
        EXPECT_EQ(store.GetInt(key, 1234), value) << key;
        expected[key] = value;
    }
    // The second write to a key must replace the first, both in memory and in the file.
    store.SetInt("Zero", 10);
    expected["Zero"] = 10;
    // Set and deleted before any save, so the key must not reach the file.
    store.SetInt("Gone", 1);
    store.DeleteKey("Gone");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("Gone", -5), -5);
    EXPECT_EQ(store.All(), expected);

    store.Flush();
    EXPECT_EQ(ParseMap(dir / "prefs.json"), expected);
    EXPECT_EQ(ReopenQuietly(), expected);
    EXPECT_EQ(Count(PreferenceStore::kWarning) + Count(PreferenceStore::kError), 0) << Logged();
}

TEST_F(PreferenceStoreTest, MissingFileFallsBackToTheBackupAndPutsTheFileBack) {
    WriteText(dir / "prefs.json.bak", R"({"Cash": 5, "Level": 2})");
    // The object is never closed and its Cash differs from the backup's, so using this file in
    // place of the backup would show in the values.
    WriteText(dir / "prefs.json.tmp", R"({"Cash": 99999)");   // a save a crash interrupted
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.All(), (PreferenceStore::Map{{"Cash", 5}, {"Level", 2}}));
    // A missing file with a good backup is worth one warning but no error, since no damaged
    // content was found.
    EXPECT_EQ(Count(PreferenceStore::kWarning, "missing"), 1) << Logged();
    EXPECT_EQ(Count(PreferenceStore::kError), 0) << Logged();
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

    // No value was changed by the test, yet prefs.json must exist after this, so loading from the
    // backup has to lead to a save by itself.
    store.EndFrame();
    store.Flush();
    EXPECT_EQ(ParseMap(dir / "prefs.json"), store.All());
    EXPECT_EQ(ParseMap(dir / "prefs.json.bak"), store.All()) << "the backup stays until a newer save replaces it";
    EXPECT_TRUE(DamagedCopies(dir, "prefs.json").empty());
}

TEST_F(PreferenceStoreTest, DamagedFileIsKeptAsideWithTheProblemLoggedAndTheBackupOrNothingIsUsed) {
    // What stands where prefs.json should be when it is not a file: a pipe would hang the read, a
    // device would never end it.
    struct Case {
        const char* name;
        std::optional<std::string> content;   // none: something other than a file stands there
        // Start of the expected message after the folder. Joining it to dir with a slash gives the
        // full path that the log must name.
        const char* problem;
        std::optional<NotAFile> stand = std::nullopt;
    };
    // Columns count from 1. The text {"Cash": 12 has 11 characters, so its error is at column 12,
    // just past the end; in {"Cash": 1} x the object takes 11 and the x is the 13th.
    const std::vector<Case> cases = {
        {"not JSON", "Cash = 5", "prefs.json: line 1, column 1: syntax error"},
        {"syntax error on line 3", "{\n  \"A\": 1,\n  B: 2\n}", "prefs.json: line 3, column 3: syntax error"},
        {"empty", "", "prefs.json: line 1, column 1:"},
        {"cut short", "{\"Cash\": 12", "prefs.json: line 1, column 12:"},
        {"trailing text", "{\"Cash\": 1} x", "prefs.json: line 1, column 13:"},
        {"not an object", "[1, 2]", "prefs.json: expected a JSON object of names and whole numbers, found an array"},
        {"a number", "12", "prefs.json: expected a JSON object"},
        {"far too big", R"({"Cash": 1e400})", "prefs.json: "},
        {"unreadable", std::nullopt, "prefs.json: could not read it", NotAFile::Folder},
        {"a pipe", std::nullopt, "prefs.json: it is not a regular file", NotAFile::Pipe},
        {"a link to an endless device", std::nullopt, "prefs.json: it is not a regular file", NotAFile::LinkToDevice},
    };
    const std::string goodBackup = R"({"A": 7, "Cash": 100})";
    const PreferenceStore::Map backupValues{{"A", 7}, {"Cash", 100}};
    // Each of the eleven kinds of damage is tried with each state of the backup, which makes 33
    // runs.
    enum class Backup { Good, None, Damaged };

    for (const Case& c : cases) {
        for (Backup backup : {Backup::Good, Backup::None, Backup::Damaged}) {
            SCOPED_TRACE(std::string(c.name) + (backup == Backup::Good   ? ", good backup"
                                                : backup == Backup::None ? ", no backup"
                                                                         : ", damaged backup"));
            // SetUp runs once per test, not per combination, so folder and log are reset here;
            // otherwise the counts of copies and messages would add up.
            fs::remove_all(dir);
            fs::create_directories(dir);
            logged.clear();
            // Each case sets either content or stand, so stand may be read whenever content is
            // absent.
            if (c.content) WriteText(dir / "prefs.json", *c.content);
            else ASSERT_TRUE(testing_support::PlaceNotAFile(dir / "prefs.json", *c.stand));
            if (backup == Backup::Good) WriteText(dir / "prefs.json.bak", goodBackup);
            if (backup == Backup::Damaged) WriteText(dir / "prefs.json.bak", "{\"A\": ");

            PreferenceStore::Map loaded;
            {
                // The inner block destroys the store, so its closing save is finished before the
                // folder is examined.
                PreferenceStore store(Sink());
                EXPECT_TRUE(store.Open(dir));
                loaded = store.All();
                // Exactly one error must name the path and the problem. Finding none or a repeat
                // fails.
                EXPECT_EQ(Count(PreferenceStore::kError, (dir / c.problem).string()), 1) << Logged();
            }
            // A damaged backup counts as none: the store starts empty rather than with part of it.
            EXPECT_EQ(loaded, backup == Backup::Good ? backupValues : PreferenceStore::Map{});

            auto damaged = DamagedCopies(dir, "prefs.json");
            ASSERT_EQ(damaged.size(), 1u);
            // What was set aside must be the thing itself: the folder with its content, the pipe,
            // checked without opening it, or the link rather than the device it leads to.
            if (c.content) EXPECT_EQ(ReadText(damaged[0]), *c.content) << "the damaged copy is the file as it was";
            else if (c.stand == NotAFile::Folder) EXPECT_TRUE(fs::is_directory(damaged[0] / "inside"));
            else if (c.stand == NotAFile::Pipe) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(damaged[0])));
            else EXPECT_EQ(fs::read_symlink(damaged[0]), "/dev/zero");
            if (backup == Backup::Damaged) {
                auto damagedBackups = DamagedCopies(dir, "prefs.json.bak");
                ASSERT_EQ(damagedBackups.size(), 1u);
                EXPECT_EQ(ReadText(damagedBackups[0]), "{\"A\": ");
                // The text {"A": and the space after it make six characters, so the reader runs
                // out at column 7.
                EXPECT_EQ(Count(PreferenceStore::kError, (dir / "prefs.json.bak: line 1, column 7:").string()), 1)
                    << Logged();
            }
            // The store put a good prefs.json back when it closed, and left the old backup alone.
            EXPECT_EQ(ParseMap(dir / "prefs.json"), loaded);
            // A good backup must stay the same byte for byte. In the other two states no .bak is
            // left, since the damaged one was moved aside.
            if (backup == Backup::Good) EXPECT_EQ(ReadText(dir / "prefs.json.bak"), goodBackup);
            else EXPECT_FALSE(fs::exists(dir / "prefs.json.bak"));
            // The repair is complete: the next start loads the same values and has nothing to
            // report.
            EXPECT_EQ(ReopenQuietly(), loaded);
        }
    }
}

TEST_F(PreferenceStoreTest, ABadValueCostsOnlyItselfTheGoodValuesAndTheBackupsCopyAreKept) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
        // What the store should hold after loading, depending on whether the older save is there
        // to fill in for bad values.
        PreferenceStore::Map withBackup, withoutBackup;
    };
    // The backup holds an older save: A 7, Cash 100, Gems 3.
    const std::string backup = R"({"A": 7, "Cash": 100, "Gems": 3})";
    // A number can be saved from its own bad form: "250" becomes 250 and 3.5 becomes 3, even
    // though the backup has 100. Other bad values take the backup's value for that key, or vanish
    // without one. Keys merely absent from the file are not brought back: in the fraction case
    // Gems stays out, while in the last case its value is bad and the backup's 3 is used.
    const std::vector<Case> cases = {
        {"a number written as text", R"({"A": 1, "Cash": "250", "Z": 2})",
         R"(prefs.json: key "Cash": expected an integer, found a string)", {{"A", 1}, {"Cash", 250}, {"Z", 2}},
         {{"A", 1}, {"Cash", 250}, {"Z", 2}}},
        {"fraction", R"({"A": 1, "Cash": 3.5})", R"(prefs.json: key "Cash": expected an integer, found the number 3.5)",
         {{"A", 1}, {"Cash", 3}}, {{"A", 1}, {"Cash", 3}}},
        {"text that is no number", R"({"A": 1, "Cash": "lots"})",
         R"(prefs.json: key "Cash": expected an integer, found a string)", {{"A", 1}, {"Cash", 100}}, {{"A", 1}}},
        {"boolean", R"({"A": 1, "Cash": true})", R"(prefs.json: key "Cash": expected an integer, found true)",
         {{"A", 1}, {"Cash", 100}}, {{"A", 1}}},
        {"null", R"({"Cash": null, "Z": 5})", R"(prefs.json: key "Cash": expected an integer, found null)",
         {{"Cash", 100}, {"Z", 5}}, {{"Z", 5}}},
        {"nested", R"({"Cash": {"Coins": 1}})", R"(prefs.json: key "Cash": expected an integer, found an object)",
         {{"Cash", 100}}, {}},
        {"just above int32", R"({"Cash": 2147483648, "A": 4})",
         R"(prefs.json: key "Cash": 2147483648 is outside the 32-bit integer range)", {{"A", 4}, {"Cash", 100}},
         {{"A", 4}}},
        {"just below int32", R"({"Cash": -2147483649})", R"(prefs.json: key "Cash": -2147483649 is outside the 32-bit)",
         {{"Cash", 100}}, {}},
        {"two bad values among good ones", R"({"A": 1, "Cash": "x", "Gems": [], "Z": 2})",
         R"(prefs.json: key "Cash": expected an integer, found a string (and 1 more bad values))",
         {{"A", 1}, {"Cash", 100}, {"Gems", 3}, {"Z", 2}}, {{"A", 1}, {"Z", 2}}},
    };
    for (const Case& c : cases) {
        // The same file is loaded with and without the older save, so the difference between the
        // two results is due to the backup alone.
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with a backup" : ", no backup"));
            fs::remove_all(dir);
            fs::create_directories(dir);
            logged.clear();
            WriteText(dir / "prefs.json", c.content);
            if (withBackup) WriteText(dir / "prefs.json.bak", backup);
            PreferenceStore::Map loaded;
            {
                PreferenceStore store(Sink());
                EXPECT_TRUE(store.Open(dir));
                loaded = store.All();
                // All bad values of a file share one message, which names the first and counts the
                // rest, so even the case with two expects one error.
                EXPECT_EQ(Count(PreferenceStore::kError, (dir / c.problem).string()), 1) << Logged();
            }
            EXPECT_EQ(loaded, withBackup ? c.withBackup : c.withoutBackup);
            auto damaged = DamagedCopies(dir, "prefs.json");
            ASSERT_EQ(damaged.size(), 1u);
            EXPECT_EQ(ReadText(damaged[0]), c.content) << "the damaged copy is the file as it was";
            // The store has closed by now, so the file holds the repaired values while the
            // original text lives on in the copy.
            EXPECT_EQ(ParseMap(dir / "prefs.json"), loaded) << "a readable file is put back";
            EXPECT_EQ(ReopenQuietly(), loaded);
        }
    }
}

// Three damaged files in a row must leave three copies. Rounds within the same second share a
// stamp, so the names then have to differ by a suffix such as "-2".
TEST_F(PreferenceStoreTest, RepeatedDamageNeverReplacesAnEarlierDamagedCopy) {
    for (const char* content : {"first damage", "second damage", "third damage"}) {
        WriteText(dir / "prefs.json", content);
        PreferenceStore store(Sink());
        store.Open(dir);
        fs::remove(dir / "prefs.json");   // otherwise the store's own good save would be loaded next time
    }
    auto damaged = DamagedCopies(dir, "prefs.json");
    ASSERT_EQ(damaged.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& file : damaged) contents.push_back(ReadText(file));
    // Sorting the contents makes the comparison independent of how the copies are named.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
}

TEST_F(PreferenceStoreTest, EndFrameWritesInTheBackgroundOnlyWhenSomethingChanged) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    const fs::path file = dir / "prefs.json";
    // Polls until the count is reached or ten seconds pass, and returns the count, so a writer
    // that never saves fails the test instead of hanging it.
    auto waitForWrites = [&](uint64_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (store.WriteCount() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return store.WriteCount();
    };

    // The store is open but unchanged, so neither call may write, and no file appears.
    store.EndFrame();
    store.Flush();
    EXPECT_EQ(store.WriteCount(), 0u);
    EXPECT_FALSE(fs::exists(file));

    store.SetInt("Cash", 1);
    EXPECT_TRUE(store.IsDirty());
    store.EndFrame();
    // EndFrame clears the flag when it hands the values over, before they are necessarily on disk.
    EXPECT_FALSE(store.IsDirty());
    ASSERT_EQ(waitForWrites(1), 1u) << "the writer thread saves without a Flush";
    EXPECT_EQ(ParseMap(file), (PreferenceStore::Map{{"Cash", 1}}));
    const ino_t saved = Inode(file);   // every save renames a new file into place

    // Runs three idle frames and a Flush, then checks in two ways that nothing was saved: by the
    // store's own counter and by the file's identity on disk.
    auto expectNoWrite = [&](const char* what) {
        EXPECT_FALSE(store.IsDirty()) << what;
        for (int frame = 0; frame < 3; ++frame) store.EndFrame();
        store.Flush();
        EXPECT_EQ(store.WriteCount(), 1u) << what;
        EXPECT_EQ(Inode(file), saved) << what;
    };
    expectNoWrite("frames without changes");
    // Writing an equal value must not mark the store dirty, or code that sets the same values
    // every frame would save every frame.
    store.SetInt("Cash", 1);
    expectNoWrite("setting the value it already has");
    store.DeleteKey("Missing");
    expectNoWrite("deleting a key that is not there");

    store.SetInt("Cash", 2);
    store.EndFrame();
    store.Flush();
    // One change gives one save: the Flush waits for what EndFrame handed over and must not write
    // the same values again.
    EXPECT_EQ(store.WriteCount(), 2u);
    EXPECT_NE(Inode(file), saved);
    EXPECT_EQ(ParseMap(file), (PreferenceStore::Map{{"Cash", 2}}));
    EXPECT_EQ(Count(PreferenceStore::kWarning) + Count(PreferenceStore::kError), 0) << Logged();
}

TEST_F(PreferenceStoreTest, ABurstOfChangedFramesCoalescesAndEndsWithTheNewestValues) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    constexpr int frames = 2000;
    for (int frame = 1; frame <= frames; ++frame) {
        store.SetInt("Frame", frame);
        // Twice is tied to Frame, so a file made from two different frames would show.
        store.SetInt("Twice", frame * 2);
        store.EndFrame();
        // Halfway, at frame 1000, the loop waits for a first finished write. Without it the whole
        // burst might end in one save and there would be no backup to check.
        if (frame == frames / 2) {
            // Let the writer finish something mid-burst, so the end of the burst replaces a real save.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (store.WriteCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    store.Flush();
    // One write was seen by the halfway point and the later frames need at least one more.
    EXPECT_GE(store.WriteCount(), 2u);
    // A frame costs far less than a synced write, so most snapshots are replaced while they wait.
    EXPECT_LT(store.WriteCount(), uint64_t(frames));
    // Whatever was skipped on the way, the last frame handed over must be the one on disk after
    // the Flush.
    EXPECT_EQ(ParseMap(dir / "prefs.json"), (PreferenceStore::Map{{"Frame", frames}, {"Twice", 2 * frames}}));
    auto backup = ParseMap(dir / "prefs.json.bak");
    // The backup's frame depends on timing, so the test asks only that it is earlier than the last
    // one.
    EXPECT_LT(backup["Frame"], frames);
    EXPECT_EQ(backup["Twice"], backup["Frame"] * 2) << "the backup is one earlier save, whole";
    EXPECT_EQ(Count(PreferenceStore::kWarning) + Count(PreferenceStore::kError), 0) << Logged();
}

TEST_F(PreferenceStoreTest, EachSaveKeepsThePreviousOneAsTheBackup) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    for (int save = 1; save <= 3; ++save) {
        store.SetInt("Save", save);
        store.Flush();
        EXPECT_EQ(ParseMap(dir / "prefs.json"), (PreferenceStore::Map{{"Save", save}}));
        // After save 2 the backup holds 1, and after save 3 it holds 2. The first save had no
        // earlier file to keep.
        if (save > 1) EXPECT_EQ(ParseMap(dir / "prefs.json.bak"), (PreferenceStore::Map{{"Save", save - 1}}));
        else EXPECT_FALSE(fs::exists(dir / "prefs.json.bak"));
    }
}

TEST_F(PreferenceStoreTest, DeleteAllIsSavedAndAnEmptyFileIsNotMistakenForALostOne) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("A", 1);
    store.SetInt("B", 2);
    store.Flush();
    store.DeleteAll();
    EXPECT_TRUE(store.All().empty());
    EXPECT_FALSE(store.HasKey("A"));
    EXPECT_TRUE(store.IsDirty());
    store.EndFrame();
    store.Flush();
    EXPECT_TRUE(ParseMap(dir / "prefs.json").empty());
    // The backup still holds A and B, so a store that took the empty object for a lost file would
    // load two values in the reopening below.
    EXPECT_EQ(ParseMap(dir / "prefs.json.bak").size(), 2u);
    EXPECT_TRUE(ReopenQuietly().empty()) << "the backup must not bring deleted values back";

    const uint64_t writes = store.WriteCount();
    // The store is already empty here, so this must neither set the dirty flag nor cause a write.
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty()) << "clearing an empty store changes nothing";
    store.Flush();
    EXPECT_EQ(store.WriteCount(), writes);
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeWrittenIsLoggedOnceAndKeepsTheValues) {
    // A regular file where a folder should be: fails even for root, who ignores permissions.
    const fs::path blocker = dir / "blocker";
    WriteText(blocker, "not a folder");
    // The path leads through a regular file, so the folder cannot be created while the blocker is
    // there.
    const fs::path dataDir = blocker / "data";

    PreferenceStore store(Sink());
    // A failed Open still leaves a usable store: values are set and read below.
    EXPECT_FALSE(store.Open(dataDir));
    EXPECT_EQ(Count(PreferenceStore::kError, dataDir.string()), 1) << Logged();
    // Fifty changed frames each give a reason to save, and a message for each would flood the log.
    for (int frame = 1; frame <= 50; ++frame) {
        store.SetInt("Cash", frame);
        store.EndFrame();
    }
    store.Flush();
    store.SetInt("Gems", 3);
    store.Flush();
    // Repeated without a change in between, to show that a retry of the same failed save stays
    // silent too.
    store.Flush();
    EXPECT_EQ(store.All(), (PreferenceStore::Map{{"Cash", 50}, {"Gems", 3}}));
    EXPECT_EQ(store.WriteCount(), 0u);
    EXPECT_EQ(Count(PreferenceStore::kError, "could not save preferences"), 1) << Logged();
    // One error comes from Open and one from the first failed save.
    EXPECT_EQ(Count(PreferenceStore::kError), 2) << Logged();

    // Once the folder can be written, the values that stayed in memory are saved.
    fs::remove(blocker);
    fs::create_directories(dataDir);
    // Nothing was set since the last failure, so this write happens only if the failed save left
    // the values marked as unsaved.
    store.Flush();
    EXPECT_EQ(store.WriteCount(), 1u);
    EXPECT_EQ(ParseMap(dataDir / "prefs.json"), (PreferenceStore::Map{{"Cash", 50}, {"Gems", 3}}));
    // Success after a failure is reported once, at info level.
    EXPECT_EQ(Count(PreferenceStore::kInfo, "again"), 1) << Logged();
}

TEST_F(PreferenceStoreTest, KeysThatAreNotUtf8AreRefusedAndTheEdgesOfUtf8AreKept) {
    PreferenceStore store(Sink());
    ASSERT_TRUE(store.Open(dir));
    const std::vector<std::string> refused = {
        "\xff",                   // never valid
        "\xc0\xaf",               // overlong '/'
        "\xe0\x80\xaf",           // overlong, three bytes
        "\xed\xa0\x80",           // a UTF-16 surrogate
        "\xf4\x90\x80\x80",       // past U+10FFFF
        "abc\xe2\x82",            // cut short
        "\xe2\x28\xa1",           // bad continuation byte
    };
    for (const std::string& key : refused) {
        logged.clear();
        store.SetInt(key, 1);
        // The key holds bytes that are not valid text, so it is printed in escaped form.
        EXPECT_FALSE(store.HasKey(key)) << testing::PrintToString(key);
        EXPECT_EQ(Count(PreferenceStore::kError, "not valid UTF-8"), 1) << Logged();
    }
    // A refused key must leave no trace, so there is nothing to save.
    EXPECT_FALSE(store.IsDirty());

    // These sit at the edges: U+007F, the first and last two-byte characters, the first three-byte
    // one, U+D7FF and U+E000 on either side of the surrogates, U+FFFF, then U+10000 and U+10FFFF.
    const std::vector<std::string> kept = {"\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf",
                                           "\xee\x80\x80", "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"};
    PreferenceStore::Map expected;
    for (const std::string& key : kept) {
        // The value is the key's length in bytes, from 1 to 4.
        store.SetInt(key, int(key.size()));
        expected[key] = int(key.size());
    }
    store.Flush();
    EXPECT_EQ(ParseMap(dir / "prefs.json"), expected) << "the JSON reader takes every key the store accepted";
}

TEST_F(PreferenceStoreTest, LookingUpAndUpdatingAnExistingKeyDoesNotAllocate) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocations are not counted in this build";
    // The store is never opened, since reads and updates in memory do not need a folder.
    PreferenceStore store(Sink());
    const std::string longKey = "AKeyFarTooLongToFitInTheSmallStringBufferOfAStdString";
    // Both keys are added before counting starts, because a new entry may allocate; only lookups
    // and updates are measured.
    store.SetInt(longKey, 1);
    store.SetInt("Short", 2);
    int sum = 0;
    bool has = true;
    long allocations;
    {
        testing_support::CountAllocations count;
        sum += store.GetInt(longKey);
        // The first 40 characters form a different key that is absent. A lookup that built a
        // std::string from the view would allocate, as 40 characters are too many for the usual
        // small buffer.
        sum += store.GetInt(std::string_view(longKey).substr(0, 40), 10);   // absent: the fallback
        has = has && store.HasKey(longKey) && store.HasKey("Short") && !store.HasKey("AbsentButAlsoFarTooLongForTheBuffer");
        store.SetInt(longKey, 1);
        store.SetInt(longKey, 5);
        // The count is taken before the expectations run, which may allocate themselves.
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    // 1 from the stored key plus the fallback 10.
    EXPECT_EQ(sum, 11);
    EXPECT_TRUE(has);
    EXPECT_EQ(store.GetInt(longKey), 5);
}

} // namespace
