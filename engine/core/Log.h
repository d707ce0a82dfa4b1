// The console log: information, warning and error lines with an optional context object.
#pragma once
#include "engine/core/Ref.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : uint8_t { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string context;   // the context object's scene path, when one was given
    uint64_t frame;
};

class Log {
public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

    /// "info", "warning" or "error".
    static const char* LevelName(LogLevel level);

    /// `text` with control characters written as \xNN: a NUL in a name from a file would otherwise
    /// cut the printed line short, and an escape sequence would reach the terminal.
    static std::string Printable(std::string_view text);

    /// Where lines go besides the kept history: standard output by default ("[info] text").
    static void SetEcho(bool toStdout);
    using Listener = std::function<void(const LogEntry&)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    /// The most recent entries (at most a few thousand), oldest first.
    static const std::vector<LogEntry>& History();
    static void ClearHistory();
    /// Counts of kept entries at a level since the last ClearHistory.
    static int Count(LogLevel level);
    /// True when some kept entry's message equals `message` exactly.
    static bool Contains(std::string_view message);

    /// Frame number stamped on new entries; the world sets it.
    static void SetFrame(uint64_t frame);
};

} // namespace engine
