/*
 * Runs file writes one at a time, either on the background thread in Loop or on a caller's thread
 * between BeginExclusive and EndExclusive. m_Busy marks whoever owns the files, and m_Mutex guards
 * it together with the single waiting job and the outcome queue. The mutex is released during the
 * disk work, so Submit does not wait for a write.
 */
#include "engine/prefs/PreferenceWriter.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/PreferenceFiles.h"

namespace engine {

void PreferenceWriter::Start() {
    if (!m_Thread.joinable()) m_Thread = std::thread(&PreferenceWriter::Loop, this);
}

void PreferenceWriter::Stop() {
    if (!m_Thread.joinable()) return;
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void PreferenceWriter::Submit(Job job) {
    {
        std::lock_guard lock(m_Mutex);
        m_Pending = std::move(job);   // an older waiting snapshot is dropped
    }
    m_Wake.notify_all();
}

std::optional<PreferenceWriter::Job> PreferenceWriter::BeginExclusive() {
    std::unique_lock lock(m_Mutex);
    m_Wake.wait(lock, [this] { return !m_Busy; });
    std::optional<Job> job = std::move(m_Pending);
    // Moving from an optional leaves it holding an emptied job, so without the reset the thread
    // would later write blank text to a blank path.
    m_Pending.reset();
    m_Busy = true;   // the writer thread stays off the file until EndExclusive
    return job;
}

void PreferenceWriter::EndExclusive() {
    {
        std::lock_guard lock(m_Mutex);
        m_Busy = false;
    }
    m_Wake.notify_all();
}

// Expects the caller to hold m_Busy, not m_Mutex, which is locked below. A backup problem and the
// result of the save are separate outcomes, the backup's first, so one call can queue two.
bool PreferenceWriter::Write(const Job& job) {
    auto ErrorText = [](int error) { return PreferenceFiles::ErrorText(error); };
    AtomicFile::WriteResult result = AtomicFile::Replace(job.file, job.bytes, job.backup);
    std::vector<Outcome> outcomes;
    if (result.ok) ++m_WriteCount;
    if (result.backupStep) {
        outcomes.push_back({true, std::string("backup:") + result.backupStep + ":" + std::to_string(result.backupError),
                            job.backup.string() + ": could not keep the previous save as the backup (" +
                                result.backupStep + ": " + ErrorText(result.backupError) + ")",
                            PreferenceFiles::kWarning});
    }
    if (result.ok) {
        outcomes.push_back({});
    } else {
        outcomes.push_back({false, std::string(result.failedStep) + ":" + std::to_string(result.error),
                            job.file.string() + ": could not save preferences (" + result.failedStep + ": " +
                                ErrorText(result.error) + "); the values stay in memory and saving will be retried",
                            PreferenceFiles::kError});
    }
    {
        std::lock_guard lock(m_Mutex);
        for (Outcome& outcome : outcomes) m_Outcomes.push_back(std::move(outcome));
        m_HasOutcomes = true;
    }
    return result.ok;
}

bool PreferenceWriter::TakeOutcomes(std::vector<Outcome>& out) {
    // The atomic flag lets a call made every frame skip the mutex when nothing is queued.
    if (!m_HasOutcomes.load()) return false;
    std::lock_guard lock(m_Mutex);
    // The swap puts the caller's old contents into the queue, so `out` must come in empty.
    out.swap(m_Outcomes);
    m_HasOutcomes = false;
    return true;
}

void PreferenceWriter::Loop() {
    std::unique_lock lock(m_Mutex);
    while (true) {
        m_Wake.wait(lock, [this] { return m_Stop || (m_Pending && !m_Busy); });
        // Checked before m_Stop, so a job still waiting when Stop is called gets written before
        // the thread ends.
        if (m_Pending && !m_Busy) {
            Job job = std::move(*m_Pending);
            m_Pending.reset();
            m_Busy = true;
            lock.unlock();
            Write(job);
            lock.lock();
            m_Busy = false;
            m_Wake.notify_all();
            continue;
        }
        if (m_Stop) return;
    }
}

} // namespace engine
