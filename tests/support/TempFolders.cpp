/*
 * Creates per-process temporary folders and records them in one mutex-guarded list, whose
 * destructor deletes them at normal process exit.
 */
#include "tests/support/TempFolders.h"
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

struct MadeFolders {
    std::mutex lock;
    std::vector<fs::path> paths;
    ~MadeFolders() {
        const char* keep = std::getenv("PURRVALE_KEEP_TEST_FOLDERS");
        if (keep && std::string_view(keep) == "1") return;
        // With an error code, a removal that fails neither throws from the destructor nor stops
        // the rest.
        std::error_code ignored;
        for (const fs::path& p : paths) fs::remove_all(p, ignored);
    }
};

MadeFolders& Made() {
    static MadeFolders made;
    return made;
}

} // namespace

void RemoveAtExit(const fs::path& folder) {
    MadeFolders& made = Made();
    std::lock_guard guard(made.lock);
    made.paths.push_back(folder);
}

fs::path FreshFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("purrvale-test-" + name + "-" + std::to_string(::getpid()));
    // Clears leftovers under the same name and process id, so reusing a name within one process
    // empties the earlier folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    RemoveAtExit(dir);
    return dir;
}

} // namespace testing_support
