#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/AtomicFile.h"
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kFileName = "prefs.json";
constexpr const char* kBackupName = "prefs.json.bak";
// How long a failed save waits before the next try, so a full or read-only disk costs one failed
// attempt every few seconds rather than one per frame.
constexpr std::chrono::seconds kRetryDelay{3};

std::string ErrorText(int error) { return std::generic_category().message(error); }

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string Quoted(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

// For showing a key that is not UTF-8: every byte outside printable ASCII as \xNN.
std::string ShowBytes(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

// The same rules the JSON reader applies: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xbf;   // allowed range of the second byte
        if (byte >= 0xc2 && byte <= 0xdf) length = 2;
        else if (byte == 0xe0) { length = 3; low = 0xa0; }
        else if (byte >= 0xe1 && byte <= 0xec) length = 3;
        else if (byte == 0xed) { length = 3; high = 0x9f; }
        else if (byte >= 0xee && byte <= 0xef) length = 3;
        else if (byte == 0xf0) { length = 4; low = 0x90; }
        else if (byte >= 0xf1 && byte <= 0xf3) length = 4;
        else if (byte == 0xf4) { length = 4; high = 0x8f; }
        else return false;
        if (i + length > text.size()) return false;
        auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (int k = 2; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xbf) return false;
        }
        i += length;
    }
    return true;
}

std::string Describe(const json& value) {
    switch (value.type()) {
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::null: return "null";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "the number " + value.dump();
    default: return value.dump();
    }
}

// The reader's message without its exception tag: "line 3, column 5: syntax error ...".
std::string ParseProblem(const std::string& what) {
    size_t at = what.find("at line ");
    if (at != std::string::npos) return what.substr(at + 3);
    size_t tag = what.find("] ");
    return tag == std::string::npos ? what : what.substr(tag + 2);
}

// The whole part of a value that is a number in the wrong form: a fraction, or a string holding a
// decimal number. Nothing for anything else or anything outside the 32-bit range.
std::optional<int> WholePart(const json& value) {
    double number = 0.0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const char* end = text.data() + text.size();
        auto [ptr, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number)) return std::nullopt;
    number = std::trunc(number);
    if (number > INT_MAX || number < INT_MIN) return std::nullopt;
    return static_cast<int>(number);
}

// Partial: the file is a readable object but some values are not 32-bit integers; the good ones are
// loaded and the bad keys listed.
enum class FileState { Good, Missing, Damaged, Partial };

FileState LoadFile(const fs::path& file, PreferenceStore::Map& values, std::string& problem,
                   std::vector<std::string>* badKeys = nullptr) {
    values.clear();
    if (badKeys) badKeys->clear();
    std::string text;
    int error = 0;
    switch (AtomicFile::ReadAll(file, text, error)) {
    case AtomicFile::ReadStatus::Missing: return FileState::Missing;
    case AtomicFile::ReadStatus::Failed: problem = "could not read it: " + ErrorText(error); return FileState::Damaged;
    case AtomicFile::ReadStatus::NotAFile: problem = "it is not a regular file"; return FileState::Damaged;
    case AtomicFile::ReadStatus::TooLarge: problem = "it is too large to be saved preferences"; return FileState::Damaged;
    case AtomicFile::ReadStatus::Read: break;
    }
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        problem = ParseProblem(e.what());
        return FileState::Damaged;
    }
    if (!document.is_object()) {
        problem = "expected a JSON object of names and whole numbers, found " + Describe(document);
        return FileState::Damaged;
    }
    int bad = 0;
    for (const auto& [key, value] : document.items()) {
        std::string wrong;
        if (!value.is_number_integer()) {
            wrong = "expected an integer, found " + Describe(value);
            // Still the player's number when it can be read as one (an edited "3", a 3.5): its whole part
            // is kept, and the file counts as damaged so that the original is kept aside.
            if (std::optional<int> whole = WholePart(value)) values.emplace(key, *whole);
            else if (badKeys) badKeys->push_back(key);
        } else if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t(INT_MAX)
                                              : (value.get<int64_t>() > INT_MAX || value.get<int64_t>() < INT_MIN)) {
            wrong = value.dump() + " is outside the 32-bit integer range";
            if (badKeys) badKeys->push_back(key);
        } else {
            values.emplace(key, static_cast<int>(value.get<int64_t>()));
            continue;
        }
        if (bad++ == 0) problem = "key " + Quoted(key) + ": " + wrong;
    }
    if (bad > 1) problem += " (and " + std::to_string(bad - 1) + " more bad values)";
    return bad > 0 ? FileState::Partial : FileState::Good;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    return stamp;
}

} // namespace

PreferenceStore::PreferenceStore(LogSink log) : m_Log(std::move(log)) {}

PreferenceStore::~PreferenceStore() {
    Flush();
    StopWriter();
}

void PreferenceStore::Report(int level, const std::string& message) const {
    if (m_Log) {
        m_Log(level, message);
        return;
    }
    static const char* names[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", names[level < 0 ? 0 : level > 2 ? 2 : level], message.c_str());
}

bool PreferenceStore::Open(const fs::path& dataDir, LogSink log) {
    if (m_Opened) Flush();
    if (log) m_Log = std::move(log);
    m_Dir = dataDir;
    m_File = dataDir / kFileName;
    m_Backup = dataDir / kBackupName;
    m_Values.clear();
    m_Dirty = false;
    m_Failing = false;
    m_SavingBlocked = false;
    m_Opened = true;
    if (!m_Writer.joinable()) m_Writer = std::thread(&PreferenceStore::WriterLoop, this);

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        Report(kError, "Cannot use the data folder " + dataDir.string() + " for preferences: " +
                           (ec ? ec.message() : std::string("it is not a folder")) +
                           "; values are kept in memory only until it can be written");
        return false;
    }
    // Leftovers of a save that a crash interrupted; the last complete save is prefs.json itself.
    ::unlink(AtomicFile::TemporaryFor(m_File).c_str());
    ::unlink(AtomicFile::TemporaryFor(m_Backup).c_str());
    LoadAt(dataDir);
    return true;
}

void PreferenceStore::LoadAt(const fs::path& dataDir) {
    std::string problem;
    std::vector<std::string> badKeys;
    FileState state = LoadFile(m_File, m_Values, problem, &badKeys);
    if (state == FileState::Good) {
        Report(kInfo, "Loaded " + std::to_string(m_Values.size()) + " preferences from " + m_File.string());
        return;
    }
    auto setAside = [&](const fs::path& file, const std::string& what) {
        Report(kError, file.string() + ": " + what);
        int error = 0;
        fs::path aside = AtomicFile::MoveAside(file, ".damaged-" + UtcStamp(), error);
        if (aside.empty()) {
            // Saving now would replace the damaged file or push it into the backup: save nothing.
            m_SavingBlocked = true;
            Report(kError, "Could not move the damaged " + file.string() + " aside (" + ErrorText(error) +
                               "); preferences will not be saved this session so that nothing is overwritten");
        } else {
            Report(kWarning, "Kept the damaged file as " + aside.string());
        }
    };
    if (state == FileState::Partial) {
        // One unreadable value must not cost the player every other one: keep the good values, take
        // each bad key from the backup when the backup holds a good one, and keep the file as it was.
        const size_t kept = m_Values.size();
        setAside(m_File, problem);
        PreferenceStore::Map backup;
        std::string backupProblem;
        const FileState backupState = LoadFile(m_Backup, backup, backupProblem);
        const bool backupUsable = backupState == FileState::Good || backupState == FileState::Partial;
        for (const std::string& key : badKeys) {
            auto it = backupUsable ? backup.find(key) : backup.end();
            if (it != backup.end()) {
                m_Values.emplace(key, it->second);
                Report(kWarning, "Preference " + Quoted(key) + " taken from the backup " + m_Backup.string() +
                                     " (" + std::to_string(it->second) + ")");
            } else {
                Report(kWarning, "Preference " + Quoted(key) + " could not be read and is left out");
            }
        }
        Report(kWarning, "Kept the other " + std::to_string(kept) + " preferences of " + m_File.string());
        m_Dirty = true;   // puts a readable prefs.json back at the end of the frame
        return;
    }
    const bool mainDamaged = state == FileState::Damaged;
    if (mainDamaged) setAside(m_File, problem);

    std::string backupProblem;
    FileState backupState = LoadFile(m_Backup, m_Values, backupProblem);
    if (backupState == FileState::Partial) {
        // A backup with a bad value is still the best earlier save there is: its good values are used.
        setAside(m_Backup, backupProblem);
        backupState = FileState::Good;
    }
    if (backupState == FileState::Good) {
        Report(kWarning, std::string(mainDamaged ? "Using" : m_File.string() + " is missing; using") + " the backup " +
                             m_Backup.string() + " (" + std::to_string(m_Values.size()) + " preferences)");
        m_Dirty = true;   // puts prefs.json back at the end of the frame
        return;
    }
    if (backupState == FileState::Damaged) setAside(m_Backup, backupProblem);
    if (mainDamaged || backupState == FileState::Damaged) {
        Report(kWarning, "No good saved preferences in " + dataDir.string() + "; starting with none");
        m_Dirty = true;
    }
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    auto it = m_Values.find(key);
    return it == m_Values.end() ? fallback : it->second;
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void PreferenceStore::SetInt(std::string_view key, int value) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) {
        if (it->second == value) return;
        it->second = value;
        Changed();
        return;
    }
    if (!ValidUtf8(key)) {
        Report(kError, "Preference key " + ShowBytes(key) + " is not valid UTF-8; the value was not stored");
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

std::string PreferenceStore::Serialise() const {
    std::string out;
    out.reserve(4 + m_Values.size() * 32);
    out += '{';
    const char* separator = "\n  ";
    for (const auto& [key, value] : m_Values) {
        out += separator;
        separator = ",\n  ";
        AppendQuoted(out, key);
        out += ": ";
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    }
    out += m_Values.empty() ? "}\n" : "\n}\n";
    return out;
}

void PreferenceStore::EndFrame() {
    DeliverOutcomes();
    if (!m_Opened || m_SavingBlocked) return;
    if (m_Failing) {
        if (std::chrono::steady_clock::now() < m_RetryAt) return;
        // Not again until this attempt has had time to report back.
        m_RetryAt = std::chrono::steady_clock::now() + kRetryDelay;
    } else if (!m_Dirty) {
        return;
    }
    m_Dirty = false;
    Submit(Serialise());
}

void PreferenceStore::Submit(std::string bytes) {
    {
        std::lock_guard lock(m_Mutex);
        m_Pending = Job{m_File, m_Backup, std::move(bytes)};   // an older waiting snapshot is dropped
    }
    m_Wake.notify_all();
}

void PreferenceStore::Flush() {
    std::optional<Job> job;
    {
        std::unique_lock lock(m_Mutex);
        m_Wake.wait(lock, [this] { return !m_Busy; });
        job = std::move(m_Pending);
        m_Pending.reset();
        m_Busy = true;   // the writer thread stays off the file until this returns
    }
    DeliverOutcomes();   // learn whether a write that just finished failed
    if (m_Opened && !m_SavingBlocked && (m_Dirty || m_Failing || job)) {
        // A waiting snapshot is current unless something changed after it was taken.
        if (m_Dirty || !job) job = Job{m_File, m_Backup, Serialise()};
        m_Dirty = false;
        Write(*job);
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Busy = false;
    }
    m_Wake.notify_all();
    DeliverOutcomes();
}

bool PreferenceStore::Write(const Job& job) {
    AtomicFile::WriteResult result = AtomicFile::Replace(job.file, job.bytes, job.backup);
    std::vector<Outcome> outcomes;
    if (result.ok) ++m_WriteCount;
    if (result.backupStep) {
        outcomes.push_back({true, std::string("backup:") + result.backupStep + ":" + std::to_string(result.backupError),
                            job.backup.string() + ": could not keep the previous save as the backup (" +
                                result.backupStep + ": " + ErrorText(result.backupError) + ")",
                            kWarning});
    }
    if (result.ok) {
        outcomes.push_back({});
    } else {
        outcomes.push_back({false, std::string(result.failedStep) + ":" + std::to_string(result.error),
                            job.file.string() + ": could not save preferences (" + result.failedStep + ": " +
                                ErrorText(result.error) + "); the values stay in memory and saving will be retried",
                            kError});
    }
    {
        std::lock_guard lock(m_Mutex);
        for (Outcome& outcome : outcomes) m_Outcomes.push_back(std::move(outcome));
        m_HasOutcomes = true;
    }
    return result.ok;
}

void PreferenceStore::DeliverOutcomes() {
    if (!m_HasOutcomes.load()) return;
    std::vector<Outcome> outcomes;
    {
        std::lock_guard lock(m_Mutex);
        outcomes.swap(m_Outcomes);
        m_HasOutcomes = false;
    }
    for (const Outcome& outcome : outcomes) {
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

void PreferenceStore::WriterLoop() {
    std::unique_lock lock(m_Mutex);
    while (true) {
        m_Wake.wait(lock, [this] { return m_Stop || (m_Pending && !m_Busy); });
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

void PreferenceStore::StopWriter() {
    if (!m_Writer.joinable()) return;
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Writer.join();
}

} // namespace engine
