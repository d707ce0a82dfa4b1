#include "engine/prefs/PreferenceFiles.h"
#include "engine/prefs/AtomicFile.h"
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {


// A key as the file writes it, for messages.
std::string Quoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// For showing a key that is not UTF-8: every byte outside printable ASCII as \xNN.
std::string ShowBytes(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

// The same rules the JSON reader applies: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xbf;   // allowed range of the second byte
        if (byte >= 0xc2 && byte <= 0xdf) length = 2;
        else if (byte == 0xe0) { length = 3; low = 0xa0; }
        else if (byte >= 0xe1 && byte <= 0xec) length = 3;
        else if (byte == 0xed) { length = 3; high = 0x9f; }
        else if (byte >= 0xee && byte <= 0xef) length = 3;
        else if (byte == 0xf0) { length = 4; low = 0x90; }
        else if (byte >= 0xf1 && byte <= 0xf3) length = 4;
        else if (byte == 0xf4) { length = 4; high = 0x8f; }
        else return false;
        if (i + length > text.size()) return false;
        auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (int k = 2; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xbf) return false;
        }
        i += length;
    }
    return true;
}

std::string Describe(const json& value) {
    switch (value.type()) {
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::null: return "null";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "the number " + value.dump();
    default: return value.dump();
    }
}

// The reader's message without its exception tag: "line 3, column 5: syntax error ...".
std::string ParseProblem(const std::string& what) {
    size_t at = what.find("at line ");
    if (at != std::string::npos) return what.substr(at + 3);
    size_t tag = what.find("] ");
    return tag == std::string::npos ? what : what.substr(tag + 2);
}

// The whole part of a value that is a number in the wrong form: a fraction, or a string holding a
// decimal number. Nothing for anything else or anything outside the 32-bit range.
std::optional<int> WholePart(const json& value) {
    double number = 0.0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const char* end = text.data() + text.size();
        auto [ptr, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number)) return std::nullopt;
    number = std::trunc(number);
    if (number > INT_MAX || number < INT_MIN) return std::nullopt;
    return static_cast<int>(number);
}

// Partial: the file is a readable object but some values are not 32-bit integers; the good ones are
// loaded and the bad keys listed.
enum class FileState { Good, Missing, Damaged, Partial };

FileState LoadFile(const fs::path& file, PreferenceMap& values, std::string& problem,
                   std::vector<std::string>* badKeys = nullptr) {
    values.clear();
    if (badKeys) badKeys->clear();
    std::string text;
    int error = 0;
    switch (AtomicFile::ReadAll(file, text, error)) {
    case AtomicFile::ReadStatus::Missing: return FileState::Missing;
    case AtomicFile::ReadStatus::Failed: problem = "could not read it: " + PreferenceFiles::ErrorText(error); return FileState::Damaged;
    case AtomicFile::ReadStatus::NotAFile: problem = "it is not a regular file"; return FileState::Damaged;
    case AtomicFile::ReadStatus::TooLarge: problem = "it is too large to be saved preferences"; return FileState::Damaged;
    case AtomicFile::ReadStatus::Read: break;
    }
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        problem = ParseProblem(e.what());
        return FileState::Damaged;
    }
    if (!document.is_object()) {
        problem = "expected a JSON object of names and whole numbers, found " + Describe(document);
        return FileState::Damaged;
    }
    int bad = 0;
    for (const auto& [key, value] : document.items()) {
        std::string wrong;
        if (!value.is_number_integer()) {
            wrong = "expected an integer, found " + Describe(value);
            // Still the player's number when it can be read as one (an edited "3", a 3.5): its whole part
            // is kept, and the file counts as damaged so that the original is kept aside.
            if (std::optional<int> whole = WholePart(value)) values.emplace(key, *whole);
            else if (badKeys) badKeys->push_back(key);
        } else if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t(INT_MAX)
                                              : (value.get<int64_t>() > INT_MAX || value.get<int64_t>() < INT_MIN)) {
            wrong = value.dump() + " is outside the 32-bit integer range";
            if (badKeys) badKeys->push_back(key);
        } else {
            values.emplace(key, static_cast<int>(value.get<int64_t>()));
            continue;
        }
        if (bad++ == 0) problem = "key " + Quoted(key) + ": " + wrong;
    }
    if (bad > 1) problem += " (and " + std::to_string(bad - 1) + " more bad values)";
    return bad > 0 ? FileState::Partial : FileState::Good;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    return stamp;
}

} // namespace

std::string PreferenceFiles::ErrorText(int error) { return std::generic_category().message(error); }

bool PreferenceFiles::ValidKey(std::string_view key) { return ValidUtf8(key); }

std::string PreferenceFiles::ShowKey(std::string_view key) { return ShowBytes(key); }

std::string PreferenceFiles::Serialise(const PreferenceMap& values) {
    // Keys were checked as UTF-8 when they were set or read; `replace` only keeps a bad one from throwing.
    const json document(values);
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

PreferenceFiles::LoadResult PreferenceFiles::Load(const fs::path& dataDir, PreferenceMap& values, const Report& report) {
    const fs::path file = dataDir / kFileName, backupFile = dataDir / kBackupName;
    LoadResult result;
    std::string problem;
    std::vector<std::string> badKeys;
    FileState state = LoadFile(file, values, problem, &badKeys);
    if (state == FileState::Good) {
        report(kInfo, "Loaded " + std::to_string(values.size()) + " preferences from " + file.string());
        return result;
    }
    auto setAside = [&](const fs::path& damaged, const std::string& what) {
        report(kError, damaged.string() + ": " + what);
        int error = 0;
        fs::path aside = AtomicFile::MoveAside(damaged, ".damaged-" + UtcStamp(), error);
        if (aside.empty()) {
            // Saving now would replace the damaged file or push it into the backup: save nothing.
            result.savingBlocked = true;
            report(kError, "Could not move the damaged " + damaged.string() + " aside (" + ErrorText(error) +
                               "); preferences will not be saved this session so that nothing is overwritten");
        } else {
            report(kWarning, "Kept the damaged file as " + aside.string());
        }
    };
    if (state == FileState::Partial) {
        // One unreadable value must not cost the player every other one: keep the good values, take
        // each bad key from the backup when the backup holds a good one, and keep the file as it was.
        const size_t kept = values.size();
        setAside(file, problem);
        PreferenceMap backup;
        std::string backupProblem;
        const FileState backupState = LoadFile(backupFile, backup, backupProblem);
        const bool backupUsable = backupState == FileState::Good || backupState == FileState::Partial;
        for (const std::string& key : badKeys) {
            auto it = backupUsable ? backup.find(key) : backup.end();
            if (it != backup.end()) {
                values.emplace(key, it->second);
                report(kWarning, "Preference " + Quoted(key) + " taken from the backup " + backupFile.string() +
                                     " (" + std::to_string(it->second) + ")");
            } else {
                report(kWarning, "Preference " + Quoted(key) + " could not be read and is left out");
            }
        }
        report(kWarning, "Kept the other " + std::to_string(kept) + " preferences of " + file.string());
        result.rewrite = true;   // puts a readable prefs.json back at the end of the frame
        return result;
    }
    const bool mainDamaged = state == FileState::Damaged;
    if (mainDamaged) setAside(file, problem);

    std::string backupProblem;
    FileState backupState = LoadFile(backupFile, values, backupProblem);
    if (backupState == FileState::Partial) {
        // A backup with a bad value is still the best earlier save there is: its good values are used.
        setAside(backupFile, backupProblem);
        backupState = FileState::Good;
    }
    if (backupState == FileState::Good) {
        report(kWarning, std::string(mainDamaged ? "Using" : file.string() + " is missing; using") + " the backup " +
                             backupFile.string() + " (" + std::to_string(values.size()) + " preferences)");
        result.rewrite = true;   // puts prefs.json back at the end of the frame
        return result;
    }
    if (backupState == FileState::Damaged) setAside(backupFile, backupProblem);
    if (mainDamaged || backupState == FileState::Damaged) {
        report(kWarning, "No good saved preferences in " + dataDir.string() + "; starting with none");
        result.rewrite = true;
    }
    return result;
}

} // namespace engine
