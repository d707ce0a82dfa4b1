// The preference store's background writer: saves the newest snapshot off the main thread, one at a time.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

/// Writes JSON snapshots with AtomicFile::Replace on its own thread. A snapshot handed over while one
/// is still waiting replaces it (only the newest matters). Outcomes (success, or a failure with a
/// message and a kind to log it once by) are queued for the owner's thread to collect: the writer
/// never calls back into it.
class PreferenceWriter {
public:
    struct Job {
        std::filesystem::path file, backup;
        std::string bytes;
    };
    struct Outcome {
        bool ok = true;
        std::string kind;      // identifies the failure for logging it once; empty for a success
        std::string message;
        int level = 2;         // the store's error level
    };

    PreferenceWriter() = default;
    ~PreferenceWriter() { Stop(); }
    PreferenceWriter(const PreferenceWriter&) = delete;
    PreferenceWriter& operator=(const PreferenceWriter&) = delete;

    /// Starts the thread unless it runs.
    void Start();
    /// Ends the thread after the write in progress; a waiting snapshot is not written.
    void Stop();
    /// Hands a snapshot to the thread.
    void Submit(Job job);

    /// Waits for a write in progress, takes the waiting snapshot (if any) and keeps the thread off the
    /// files until EndExclusive, so the caller may write on its own thread.
    std::optional<Job> BeginExclusive();
    void EndExclusive();
    /// Writes `job` on the calling thread and queues its outcomes; true when the file was written.
    bool Write(const Job& job);

    /// Moves the queued outcomes into `out`; false (and nothing moved) when there are none.
    bool TakeOutcomes(std::vector<Outcome>& out);
    /// Files written successfully so far, by either thread.
    uint64_t WriteCount() const { return m_WriteCount.load(); }

private:
    void Loop();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::optional<Job> m_Pending;
    bool m_Busy = false;      // a write is in progress on some thread
    bool m_Stop = false;
    std::vector<Outcome> m_Outcomes;
    std::atomic<bool> m_HasOutcomes{false};
    std::atomic<uint64_t> m_WriteCount{0};
    std::thread m_Thread;
};

} // namespace engine
