/*
 * Turns the outcome of a size-limited whole-file read into true, or false with a short reason for
 * the caller's message.
 */
#include "engine/data/ContentFile.h"
#include "engine/prefs/AtomicFile.h"
#include <cerrno>

namespace engine {

bool ReadContentFile(const std::filesystem::path& file, std::string& out, std::string& why, std::uintmax_t maxBytes) {
    int error = 0;
    switch (AtomicFile::ReadAll(file, out, error, maxBytes)) {
    case AtomicFile::ReadStatus::Read: return true;
    case AtomicFile::ReadStatus::NotAFile: why = "not a regular file"; return false;
    case AtomicFile::ReadStatus::TooLarge:
        // The shift drops any remainder, so a limit of 1.5 MiB reads "1 MiB"; limits below 1 MiB
        // are given in bytes.
        why = "larger than " + (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " bytes");
        return false;
    case AtomicFile::ReadStatus::Failed:
        why = error == EISDIR ? "not a regular file" : "missing or not accessible";
        return false;
    case AtomicFile::ReadStatus::Missing: break;
    }
    why = "missing or not accessible";
    return false;
}

} // namespace engine
