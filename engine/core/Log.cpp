/*
 * Turns each message into an entry stamped with the context's path and the current frame, then
 * echoes it, counts it, hands it to the listeners and stores it. All of this works on one shared
 * LogState, which has no lock, so calls from several threads need outside synchronisation. The
 * entry keeps the raw text; control characters are escaped only in the echoed line.
 */
#include "engine/core/Log.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kHistoryLimit = 4096;

struct LogState {
    std::vector<LogEntry> history;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextListener = 1;
    // Running totals indexed by LogLevel; trimming the history does not lower them, only
    // ClearHistory resets them.
    int counts[3] = {0, 0, 0};
    bool echo = true;
    uint64_t frame = 0;
};

LogState& State() {
    // Built on first use, so logging from another file's static initialiser works.
    static LogState state;
    return state;
}

// The path is copied as text, so an entry does not depend on the object's lifetime. A component
// must already be attached, and other kinds of object give an empty path.
std::string ContextPath(const Object* context) {
    if (!context) return {};
    if (auto* component = dynamic_cast<const Component*>(context)) return component->GetGameObject().Path();
    if (auto* object = dynamic_cast<const GameObject*>(context)) return object->Path();
    return {};
}

} // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

std::string Log::Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the < 0x20 test;
        // the cast lets UTF-8 text through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7f) {
            // An escape takes four characters and a terminator: byte 0x1b becomes \x1b.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    LogState& state = State();
    LogEntry entry{level, std::string(message), ContextPath(context), state.frame};
    if (state.echo) {
        FILE* out = stdout;
        if (entry.context.empty())
            std::fprintf(out, "[%s] %s\n", LevelName(level), Printable(entry.message).c_str());
        else
            std::fprintf(out, "[%s] %s (%s)\n", LevelName(level), Printable(entry.message).c_str(), Printable(entry.context).c_str());
        std::fflush(out);
    }
    // Counted before the listeners run but stored after them, so a listener sees this entry in
    // Count and not yet in History.
    ++state.counts[static_cast<int>(level)];
    for (size_t i = 0, n = state.listeners.size(); i < n && i < state.listeners.size(); ++i)
        state.listeners[i].second(entry);
    // Drops the oldest quarter in one go rather than shifting the vector for each new entry: at
    // 4096 entries 1024 go, and the new one makes 3073.
    if (state.history.size() >= kHistoryLimit) state.history.erase(state.history.begin(), state.history.begin() + kHistoryLimit / 4);
    state.history.push_back(std::move(entry));
}

void Log::Info(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Log::Warning(std::string_view message, const Object* context) { Write(LogLevel::Warning, message, context); }
void Log::Error(std::string_view message, const Object* context) { Write(LogLevel::Error, message, context); }

void Log::SetEcho(bool toStdout) { State().echo = toStdout; }

int Log::AddListener(Listener listener) {
    LogState& state = State();
    state.listeners.emplace_back(state.nextListener, std::move(listener));
    // Numbers rise from 1 and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    return state.nextListener++;
}

void Log::RemoveListener(int id) {
    auto& listeners = State().listeners;
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

// This is the live vector: a later Write or ClearHistory may invalidate iterators and references
// into it.
const std::vector<LogEntry>& Log::History() { return State().history; }

void Log::ClearHistory() {
    LogState& state = State();
    state.history.clear();
    state.counts[0] = state.counts[1] = state.counts[2] = 0;
}

int Log::Count(LogLevel level) { return State().counts[static_cast<int>(level)]; }

bool Log::Contains(std::string_view message) {
    // Compares the raw message, without level or context, and finds nothing that has been trimmed.
    for (const LogEntry& entry : State().history)
        if (entry.message == message) return true;
    return false;
}

void Log::SetFrame(uint64_t frame) { State().frame = frame; }

} // namespace engine
