// Kills a process that saves preferences as fast as it can, at random moments, and checks what it
// leaves on disk: always one complete save, never older than the one before.
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using engine::PreferenceStore;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Keys Filler0 to Filler39. SetSnapshot writes them and CheckSnapshot tests each one, so both must
// use this count.
constexpr int kFillerKeys = 40;

// Child exit codes; a healthy child only ever ends by SIGKILL.
enum ChildExit { kOpenFailed = 10, kComplained = 11, kTornOnReopen = 12, kRanTooLong = 13, kOrphaned = 14 };

// One save's worth of values, all derived from n, so a file mixing two saves is detectable.
void SetSnapshot(PreferenceStore& store, int n) {
    // For n = 3 a save holds A 3, Double 6, Odd 3, Filler0 3 up to Filler39 42, and B 3. Any
    // change here needs the same change in CheckSnapshot.
    store.SetInt("A", n);
    store.SetInt("Double", 2 * n);
    // Odd comes and goes with each n, so two neighbouring saves differ in their keys as well as in
    // their values.
    if (n % 2) store.SetInt("Odd", n);
    else store.DeleteKey("Odd");
    for (int i = 0; i < kFillerKeys; ++i) store.SetInt("Filler" + std::to_string(i), n + i);
    store.SetInt("B", n);
}

// Returns A when `document` is one whole save, or explains what is inconsistent.
std::optional<int> CheckSnapshot(const json& document, std::string& why) {
    if (!document.is_object()) {
        why = "not an object";
        return std::nullopt;
    }
    // A missing key and a value that is no integer both give nullopt, which compares unequal to
    // any number, so the checks below reject them without a separate test.
    auto get = [&](const char* key) -> std::optional<int> {
        auto it = document.find(key);
        if (it == document.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int>();
    };
    auto a = get("A"), b = get("B"), twice = get("Double");
    if (!a || !b || *a != *b) {
        why = "A and B differ: " + document.dump();
        return std::nullopt;
    }
    // For A = 4, Double must be 8 and Odd must be absent; for A = 5, Double must be 10 and Odd
    // present.
    if (twice != 2 * *a || document.contains("Odd") != (*a % 2 == 1)) {
        why = "a value from another save: " + document.dump();
        return std::nullopt;
    }
    for (int i = 0; i < kFillerKeys; ++i) {
        if (get(("Filler" + std::to_string(i)).c_str()) != *a + i) {
            why = "filler from another save: " + document.dump();
            return std::nullopt;
        }
    }
    return a;
}

// Runs in the forked process and never returns to the test body. Every way out is _exit, which
// skips destructors and exit handlers, so neither the store's closing save nor the test framework
// copied from the parent runs here.
[[noreturn]] void RunChild(const fs::path& dir, unsigned seed, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent could have died before prctl took effect, and then no death signal would come. A
    // changed parent id reveals that case.
    if (::getppid() != parent) ::_exit(kOrphaned);
    PreferenceStore store([](int level, const std::string& message) {
        // Any message above kInfo ends the child with a normal exit, which the parent tells apart
        // from its own SIGKILL.
        if (level > PreferenceStore::kInfo) {
            std::fprintf(stderr, "child: %s\n", message.c_str());
            ::_exit(kComplained);
        }
    });
    if (!store.Open(dir)) ::_exit(kOpenFailed);
    // Counting goes on from what the last killed child left on disk, so A keeps growing over the
    // rounds. The parent's check that saves never go backwards depends on this.
    int n = store.GetInt("A");
    if (store.GetInt("B") != n) ::_exit(kTornOnReopen);
    std::mt19937 rng(seed);
    // The parent kills after a delay of at most 20 ms plus scheduling, so this limit is reached
    // only when no kill comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        SetSnapshot(store, ++n);
        // Mostly synchronous saves, some handed to the writer thread, so a kill also lands while a
        // background write is in progress or while a Flush waits behind one.
        if (rng() % 4 == 0) store.EndFrame();
        else store.Flush();
    }
    ::_exit(kRanTooLong);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PreferenceStoreCrash, AKillAtAnyMomentLeavesOneCompleteSaveThatNeverGoesBack) {
    const fs::path dir = testing_support::FreshFolder("prefs-crash");
    // A failed ASSERT returns from the test early, and this destructor still removes the folder.
    // The error_code overload keeps it from throwing.
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removeAtEnd{dir};
    const fs::path file = dir / "prefs.json", backup = dir / "prefs.json.bak";
    {
        // A save with n = 0 exists before the first fork, so a child killed before its first save
        // still leaves a file that passes the checks.
        PreferenceStore seed;
        ASSERT_TRUE(seed.Open(dir));
        SetSnapshot(seed, 0);
    }   // saved on destruction
    ASSERT_TRUE(fs::exists(file));

    // The seed fixes the delays and each child's mix of EndFrame and Flush. Where in a save the
    // kill lands still depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    const auto started = std::chrono::steady_clock::now();
    int last = 0, advanced = 0, rounds = 0;
    for (; rounds < 200; ++rounds) {
        // Slow disks end the loop early, and the check on the number of rounds below then decides
        // whether enough were run.
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(15)) break;
        // Empties the stdio buffers so that the child does not inherit a copy of output still
        // waiting to be written.
        std::fflush(nullptr);
        // Taken before the fork, so the child can compare it with getppid even if the parent is
        // already gone.
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) RunChild(dir, seed + unsigned(rounds), parent);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting also makes sure the child is gone before its files are read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << rounds << ": the child stopped by itself with code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        ASSERT_TRUE(fs::exists(file)) << "round " << rounds;
        // The last argument turns exceptions off: a torn file gives a discarded value, which the
        // next line reports with its round and text.
        json document = json::parse(ReadText(file), nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << "round " << rounds << ": " << ReadText(file);
        std::string why;
        std::optional<int> saved = CheckSnapshot(document, why);
        ASSERT_TRUE(saved) << "round " << rounds << ": " << why;
        // Equal is allowed, since a child killed before it finished a save leaves the earlier one
        // in place.
        ASSERT_GE(*saved, last) << "round " << rounds << ": the save went backwards";
        if (*saved > last) ++advanced;
        last = *saved;

        // A first save makes no backup, so early rounds may find none. A backup that does not
        // parse is no object and fails in CheckSnapshot.
        if (fs::exists(backup)) {
            json previous = json::parse(ReadText(backup), nullptr, false);
            std::optional<int> kept = CheckSnapshot(previous, why);
            ASSERT_TRUE(kept) << "round " << rounds << ": backup: " << why;
            ASSERT_LE(*kept, *saved) << "round " << rounds;
        }
        // The store sets files it cannot read aside under a name with "damaged" in it, so such a
        // name means a child found a broken file on opening.
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    // A test that never let the child save would prove nothing.
    EXPECT_GE(advanced, rounds / 10) << "rounds " << rounds << ", last saved " << last;
    // Together with the 15 second limit this asks for about 150 ms a round or less.
    EXPECT_GE(rounds, 100);

    std::vector<std::string> complaints;
    // Opens the folder once more in this process, where messages can be collected instead of
    // ending a child.
    PreferenceStore reopened([&](int level, const std::string& message) {
        if (level > PreferenceStore::kInfo) complaints.push_back(message);
    });
    ASSERT_TRUE(reopened.Open(dir));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    EXPECT_EQ(reopened.GetInt("A"), last);
    EXPECT_EQ(reopened.GetInt("B"), last);
}

} // namespace
