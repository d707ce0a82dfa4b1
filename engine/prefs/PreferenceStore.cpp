/*
 * Serves preference reads and edits from an in-memory map and decides when that map goes to disk.
 * Edits mark the map dirty; EndFrame serialises it and hands the text to m_Writer, while Flush
 * does the write on the calling thread. Results come back as queued outcomes, which
 * DeliverOutcomes turns into log lines and into the m_Failing and m_RetryAt state that paces
 * retries. Nothing is saved before Open.
 */
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/AtomicFile.h"
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long a failed save waits before the next try, so a full or read-only disk costs one failed
// attempt every few seconds rather than one per frame.
constexpr std::chrono::seconds kRetryDelay{3};

} // namespace

PreferenceStore::PreferenceStore(LogSink log) : m_Log(std::move(log)) {}

// Flush writes the last changes and delivers their outcomes while the sink still exists, so a
// failure at shutdown is still logged; Stop then only has to join an idle thread.
PreferenceStore::~PreferenceStore() {
    Flush();
    m_Writer.Stop();
}

void PreferenceStore::Report(int level, const std::string& message) const {
    if (m_Log) {
        m_Log(level, message);
        return;
    }
    static const char* names[] = {"info", "warning", "error"};
    // Levels outside the table are clamped: -1 prints as info, 7 as error.
    std::fprintf(stderr, "[%s] %s\n", names[level < 0 ? 0 : level > 2 ? 2 : level], message.c_str());
}

bool PreferenceStore::Open(const fs::path& dataDir, LogSink log) {
    // Runs while m_File still names the earlier folder, so unsaved changes land there and not in
    // the new one.
    if (m_Opened) Flush();
    if (log) m_Log = std::move(log);
    m_Dir = dataDir;
    m_File = dataDir / PreferenceFiles::kFileName;
    m_Backup = dataDir / PreferenceFiles::kBackupName;
    m_Values.clear();
    m_Dirty = false;
    m_Failing = false;
    m_SavingBlocked = false;
    m_Opened = true;
    m_Writer.Start();

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // m_Opened is already set and the writer started, so after this failure EndFrame still tries
    // to save later changes.
    if (!fs::is_directory(dataDir, ec)) {
        Report(kError, "Cannot use the data folder " + dataDir.string() + " for preferences: " +
                           (ec ? ec.message() : std::string("it is not a folder")) +
                           "; values are kept in memory only until it can be written");
        return false;
    }
    // Leftovers of a save that a crash interrupted; the last complete save is prefs.json itself.
    ::unlink(AtomicFile::TemporaryFor(m_File).c_str());
    ::unlink(AtomicFile::TemporaryFor(m_Backup).c_str());
    const PreferenceFiles::LoadResult loaded =
        PreferenceFiles::Load(dataDir, m_Values, [this](int level, const std::string& message) { Report(level, message); });
    if (loaded.rewrite) m_Dirty = true;
    if (loaded.savingBlocked) m_SavingBlocked = true;
    return true;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    auto it = m_Values.find(key);
    return it == m_Values.end() ? fallback : it->second;
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void PreferenceStore::SetInt(std::string_view key, int value) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) {
        // Setting the value a key already has does not dirty the map, so repeating the same SetInt
        // every frame causes no writes.
        if (it->second == value) return;
        it->second = value;
        Changed();
        return;
    }
    if (!PreferenceFiles::ValidKey(key)) {
        Report(kError, "Preference key " + PreferenceFiles::ShowKey(key) + " is not valid UTF-8; the value was not stored");
        return;
    }
    m_Values.emplace(std::string(key), value);
    Changed();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return;
    m_Values.erase(it);
    Changed();
}

void PreferenceStore::DeleteAll() {
    if (m_Values.empty()) return;
    m_Values.clear();
    Changed();
}

void PreferenceStore::EndFrame() {
    DeliverOutcomes();
    if (!m_Opened || m_SavingBlocked) return;
    // While saving fails the dirty flag is not consulted: the map is not on disk even if nothing
    // changed since, so one attempt goes out each time m_RetryAt passes.
    if (m_Failing) {
        if (std::chrono::steady_clock::now() < m_RetryAt) return;
        // Not again until this attempt has had time to report back.
        m_RetryAt = std::chrono::steady_clock::now() + kRetryDelay;
    } else if (!m_Dirty) {
        return;
    }
    m_Dirty = false;
    m_Writer.Submit({m_File, m_Backup, Serialise()});
}

void PreferenceStore::Flush() {
    std::optional<PreferenceWriter::Job> job = m_Writer.BeginExclusive();
    DeliverOutcomes();   // learn whether a write that just finished failed
    // Taking the waiting job out of the writer makes this call responsible for it, so a job alone
    // is reason enough to write even when the map is not dirty.
    if (m_Opened && !m_SavingBlocked && (m_Dirty || m_Failing || job)) {
        // A waiting snapshot is current unless something changed after it was taken.
        if (m_Dirty || !job) job = PreferenceWriter::Job{m_File, m_Backup, Serialise()};
        m_Dirty = false;
        m_Writer.Write(*job);
    }
    m_Writer.EndExclusive();
    DeliverOutcomes();
}

void PreferenceStore::DeliverOutcomes() {
    std::vector<PreferenceWriter::Outcome> outcomes;
    if (!m_Writer.TakeOutcomes(outcomes)) return;
    for (const PreferenceWriter::Outcome& outcome : outcomes) {
        // A failed backup arrives as ok with a kind: it is logged but leaves m_Failing alone,
        // because the save itself is reported by a separate outcome. Inserting the kind into the
        // set is what limits each kind to one log line.
        if (!outcome.kind.empty() && m_LoggedFailures.insert(outcome.kind).second) Report(outcome.level, outcome.message);
        if (outcome.ok && outcome.kind.empty()) {
            if (m_Failing) Report(kInfo, "Saved preferences to " + m_File.string() + " again");
            m_Failing = false;
        } else if (!outcome.ok) {
            m_Failing = true;
            m_RetryAt = std::chrono::steady_clock::now() + kRetryDelay;
        }
    }
}

} // namespace engine
