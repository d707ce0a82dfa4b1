/*
 * Gives a data folder a lasting random id: LoadOrCreate reads the stored text, and IsUuid decides
 * whether it is returned or a fresh NewUuid is saved over it through AtomicFile. The two must
 * agree on the format, or a saved id would be rejected and replaced at every start. Nothing is
 * cached, so callers get a different id on each call while saving fails.
 */
#include "engine/prefs/InstallId.h"
#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include <cstring>
#include <random>

namespace engine {

std::string InstallId::NewUuid() {
    std::random_device device;
    // Drawn as unsigned because the standard distribution does not accept character types.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(device));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where IsUuid
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0f]);
    }
    return text;
}

bool InstallId::IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Position 14 is the high digit of byte 6 and 19 that of byte 8: a random 0xf3 there becomes
    // 0xb3, so 'b'. strchr would also match a null character, but the loop has already ruled that
    // out.
    return text[14] == '4' && std::strchr("89ab", text[19]) != nullptr;
}

std::string InstallId::LoadOrCreate(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) {
        Log::Warning("install id: no data folder, using an id for this run only");
        return NewUuid();
    }
    const std::filesystem::path file = dataDir / kFileName;
    std::string text;
    int error = 0;
    const AtomicFile::ReadStatus status = AtomicFile::ReadAll(file, text, error);
    if (status == AtomicFile::ReadStatus::Read) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (IsUuid(text)) return text;
        Log::Warning("install id: " + file.string() + " does not hold an id; making a new one");
    }
    std::string id = NewUuid();
    // The newline added here is trimmed again on load, before the strict 36-character check.
    const AtomicFile::WriteResult written = AtomicFile::Replace(file, id + "\n");
    if (!written.ok)
        Log::Warning("install id: cannot save " + file.string() + " (" + (written.failedStep ? written.failedStep : "write") +
                     ": " + std::strerror(written.error) + "); using an id for this run only");
    return id;
}

} // namespace engine
