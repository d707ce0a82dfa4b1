/*
 * Checks a web address and hands it to SDL, logging the reason when it does not. OpenUrl first
 * runs the address through IsOpenableUrl, then consults the process-wide switch that SetUrlOpening
 * sets, and only then calls the system. A malformed address is therefore reported as an error even
 * in a headless run.
 */
#include "engine/platform/OpenUrl.h"
#include "engine/core/Log.h"
#include <SDL.h>

namespace engine {

bool IsOpenableUrl(std::string_view url, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return fail("only https:// addresses are opened");
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return fail("only https:// addresses are opened");
    }
    for (char c : url) {
        // Unsigned, because where plain char is signed the bytes from 0x80 up would compare as
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        // A space or control character could end the address early in the handler's command line.
        if (u <= 0x20 || u == 0x7f) return fail("the address contains a space or control character");
    }
    std::string_view rest = url.substr(scheme.size());
    const size_t hostEnd = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, hostEnd);
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.empty() || host.front() == ':' || host.front() == '.') return fail("the address has no host");
    return true;
}

namespace {
bool g_Opening = true;
} // namespace

void SetUrlOpening(bool allowed) { g_Opening = allowed; }

bool OpenUrl(std::string_view url) {
    std::string reason;
    if (!IsOpenableUrl(url, &reason)) {
        Log::Error("refused to open \"" + std::string(url) + "\": " + reason);
        return false;
    }
    const std::string text(url);
    if (!g_Opening) {
        Log::Info("not opening \"" + text + "\": this run has no window (headless)");
        return false;
    }
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning("cannot open \"" + text + "\": " + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace engine
