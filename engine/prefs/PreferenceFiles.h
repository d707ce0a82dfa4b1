// The preference store's files: how prefs.json and its backup are read back, damaged ones set aside,
// and the values written as JSON text.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

using PreferenceMap = std::map<std::string, int, std::less<>>;

class PreferenceFiles {
public:
    static constexpr const char* kFileName = "prefs.json";
    static constexpr const char* kBackupName = "prefs.json.bak";
    enum Level : int { kInfo = 0, kWarning = 1, kError = 2 };
    using Report = std::function<void(int level, const std::string& message)>;

    struct LoadResult {
        bool rewrite = false;        // the values differ from a good prefs.json: save them soon
        bool savingBlocked = false;  // a damaged file could not be moved aside: never save over it
    };
    /// Loads `dataDir`/prefs.json into `values` (see PreferenceStore for the rules): a missing file
    /// falls back to the backup; a damaged file is reported and renamed prefs.json.damaged-<UTC time>,
    /// the backup used instead if it is good; a file with some bad values keeps the good ones and takes
    /// each bad key from the backup when it has one.
    static LoadResult Load(const std::filesystem::path& dataDir, PreferenceMap& values, const Report& report);

    /// The values as the file holds them: a JSON object, one key per line, in key order.
    static std::string Serialise(const PreferenceMap& values);

    /// Keys must be valid UTF-8 (a JSON file cannot hold anything else), by the JSON reader's rules.
    static bool ValidKey(std::string_view key);
    /// A key for messages, every byte outside printable ASCII as \xNN.
    static std::string ShowKey(std::string_view key);
    static std::string ErrorText(int error);
};

} // namespace engine
