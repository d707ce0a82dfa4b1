// The player's saved key-value preferences (whole numbers under text keys), kept in DATA_DIR/prefs.json.
#pragma once
#include "engine/prefs/PreferenceFiles.h"
#include "engine/prefs/PreferenceWriter.h"
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

/// Reads and writes happen on one thread (the main thread); they touch only the in-memory map and
/// see each other at once. EndFrame turns a changed map into JSON text and hands it to a background
/// writer, so a frame never waits for the disk; if the writer is still busy, the newest text replaces
/// any text still waiting. Each write replaces prefs.json atomically and keeps the file it replaces as
/// prefs.json.bak, so a crash or power cut at any moment leaves one complete earlier save.
///
/// Loading: a missing prefs.json falls back to prefs.json.bak, then to no values. A file that cannot be
/// used at all (not JSON, not an object, unreadable) is logged with what is wrong and renamed to
/// prefs.json.damaged-<UTC time>; the backup is used instead if it is good. A readable file with some
/// values that are not 32-bit integers keeps every good value: each bad key comes from the backup when
/// the backup has it, else it is left out, and the file as it was is kept aside the same way. One bad
/// value must never send a player back to a first start.
///
/// Problems reach the log sink (level 0 info, 1 warning, 2 error; the order of engine::LogLevel) and
/// never throw. The sink is only ever called on the thread that calls Open, EndFrame, Flush, SetInt
/// or the destructor: failures on the writer thread are queued and reported at the next EndFrame.
/// A failed write keeps the values in memory, is logged once per kind of failure for the store's
/// lifetime, and is retried a few seconds later (Flush retries at once).
///
/// The file rules are PreferenceFiles', the background thread PreferenceWriter's.
class PreferenceStore {
public:
    using LogSink = std::function<void(int level, const std::string& message)>;
    using Map = PreferenceMap;
    enum Level : int { kInfo = 0, kWarning = 1, kError = 2 };

    /// Without a sink, problems go to standard error.
    explicit PreferenceStore(LogSink log = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Uses `dataDir`/prefs.json, creating the folder if needed, and loads it (replacing any values
    /// set before). A non-empty `log` replaces the sink. False when the folder cannot be made; the
    /// store still works in memory and keeps trying to save there. Until Open, nothing is saved.
    bool Open(const std::filesystem::path& dataDir, LogSink log = {});

    int GetInt(std::string_view key, int fallback = 0) const;
    /// Keys must be valid UTF-8 (a JSON file cannot hold anything else); others are refused and logged.
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Every value, in key order, for inspection.
    const Map& All() const { return m_Values; }

    /// The engine calls this at the end of every frame: hands a snapshot to the writer if anything
    /// changed since the last one, and reports problems the writer met.
    void EndFrame();
    /// Writes the current values on the calling thread if they are not yet on disk, after any write
    /// in progress, and returns when done.
    void Flush();

    /// True when a value changed since the last snapshot was taken.
    bool IsDirty() const { return m_Dirty; }
    /// Files written successfully so far, by either thread.
    uint64_t WriteCount() const { return m_Writer.WriteCount(); }
    /// Empty until Open.
    const std::filesystem::path& FilePath() const { return m_File; }

private:
    void Report(int level, const std::string& message) const;
    std::string Serialise() const { return PreferenceFiles::Serialise(m_Values); }
    void Changed() { m_Dirty = true; }
    void DeliverOutcomes();

    LogSink m_Log;
    Map m_Values;
    std::filesystem::path m_Dir, m_File, m_Backup;
    bool m_Dirty = false;
    bool m_Opened = false;
    bool m_SavingBlocked = false;   // a damaged file could not be moved aside: never save over it
    bool m_Failing = false;         // the last write failed; the map is not on disk
    std::chrono::steady_clock::time_point m_RetryAt{};
    std::set<std::string> m_LoggedFailures;
    PreferenceWriter m_Writer;      // last: its thread ends before the rest goes
};

} // namespace engine
