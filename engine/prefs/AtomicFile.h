// Crash-safe file replacement and reading with POSIX calls: a reader sees the old or the new file, never a torn one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    /// Outcome of Replace. A failed backup refresh does not fail the write; it is reported beside it.
    struct WriteResult {
        bool ok = true;
        const char* failedStep = nullptr;     // what went wrong when !ok, e.g. "create the temporary file"
        int error = 0;                        // errno of that step
        const char* backupStep = nullptr;     // set when the previous file could not be kept as the backup
        int backupError = 0;
    };

    /// Replaces `target` with `bytes` so that a crash at any moment leaves either the previous
    /// complete file or the new one: writes `target`.tmp, syncs it, renames it over `target` and
    /// syncs the folder. When `backup` is not empty, the file being replaced becomes `backup` first
    /// (hard-linked under a temporary name, then renamed, so `target` exists throughout). A missing
    /// folder is created.
    static WriteResult Replace(const std::filesystem::path& target, std::string_view bytes,
                               const std::filesystem::path& backup = {});

    enum class ReadStatus { Read, Missing, Failed, NotAFile, TooLarge };
    /// Reads a whole regular file of at most `maxBytes`. Missing: the file does not exist. Failed:
    /// `error` holds the errno. NotAFile: a pipe, device or folder stands in its place (never opened
    /// for long: reading one would hang or never end). TooLarge: more than `maxBytes`.
    static ReadStatus ReadAll(const std::filesystem::path& file, std::string& out, int& error,
                              uint64_t maxBytes = uint64_t(64) << 20);

    /// Renames `file` to `file` + `suffix`, adding "-2", "-3"... rather than replacing an existing
    /// file, and syncs the folder. Returns the new path, or empty with `error` set.
    static std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix, int& error);

    /// Where Replace writes before renaming, and where it links the backup before renaming it.
    static std::filesystem::path TemporaryFor(const std::filesystem::path& file);
};

} // namespace engine
