/*
 * Loads, validates, applies and saves the player's settings around one in-memory copy, m_Values.
 * Open parses the file into it, the setters clamp into it and push audio or render changes
 * straight to the engine, and Save turns it into text for a background writer. m_Written holds the
 * last text handed over, so unchanged settings cost no write, and m_Failing forces a repeat after
 * a failed one. Outcomes are collected only when Save or Flush runs.
 */
#include "game/progression/PlayerSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/PreferenceFiles.h"
#include "engine/render/RenderSystem.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace game {

namespace {

using json = nlohmann::json;

// Far more than the few values need; anything larger is not a settings file.
constexpr uint64_t kMaxFileBytes = 64 * 1024;

// Gives a value from the file in a form short enough for a log line: text over 40 bytes is cut to
// 37 plus three dots. The replace handler keeps invalid UTF-8 from making dump throw.
std::string Shown(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Reads one number field into `out` when it is present, a number and within [low, high]; anything
// else adds the field to `bad` and leaves `out` at its default.
void ReadNumber(const json& doc, const char* key, float low, float high, float& out, std::vector<std::string>& bad) {
    const auto it = doc.find(key);
    // An absent field is not an error, so a file may hold just some of the settings.
    if (it == doc.end()) return;
    char range[64];
    std::snprintf(range, sizeof range, "a number from %g to %g", static_cast<double>(low), static_cast<double>(high));
    if (!it->is_number()) {
        bad.push_back(std::string(key) + ": expected " + range + ", found " + Shown(*it));
        return;
    }
    const double v = it->get<double>();
    // Written as a negated range test so that a value that is not a number would be rejected too.
    if (!(v >= low && v <= high)) {
        bad.push_back(std::string(key) + ": " + Shown(*it) + " is outside " + range);
        return;
    }
    out = static_cast<float>(v);
}

// Rounds to three decimals so that float noise stays out of the file: 0.7f widens to about
// 0.69999999 and is stored as 0.7.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// std::clamp would pass NaN through, since its comparisons are all false. Infinity also returns
// `keep` and does not jump to a limit.
float Clamp(float v, float low, float high, float keep) { return std::isfinite(v) ? std::clamp(v, low, high) : keep; }

} // namespace

PlayerSettings::PlayerSettings(engine::World& world) : m_World(world) {}

PlayerSettings::~PlayerSettings() { Flush(); }

PlayerSettings::Values PlayerSettings::Parse(std::string_view text, const std::string& fileName, std::string& problem) {
    problem.clear();
    Values values;
    json doc;
    try {
        // The handler catches the library's base exception, so a number too large to represent
        // ends here just like a syntax error.
        doc = json::parse(text);
    } catch (const json::exception& e) {
        problem = fileName + ": not a settings file (" + e.what() + "); the default settings apply";
        return values;
    }
    if (!doc.is_object()) {
        problem = fileName + ": expected a JSON object of settings, found " + Shown(doc) + "; the default settings apply";
        return values;
    }
    std::vector<std::string> bad;
    ReadNumber(doc, "musicVolume", 0.0f, 1.0f, values.musicVolume, bad);
    ReadNumber(doc, "effectsVolume", 0.0f, 1.0f, values.effectsVolume, bad);
    ReadNumber(doc, "cameraSensitivity", kMinSensitivity, kMaxSensitivity, values.cameraSensitivity, bad);
    // A number must be stored as an integer: 75 is accepted, 75.0 is not. The value 0, which means
    // automatic in memory, is also refused, because the file spells that as "auto". The message
    // repeats the limits as text, so change it together with the constants.
    if (const auto it = doc.find("renderScale"); it != doc.end()) {
        if (it->is_string() && it->get<std::string>() == "auto")
            values.renderScale = kAutoRenderScale;
        else if (it->is_number_integer() && it->get<int64_t>() >= kMinRenderScale && it->get<int64_t>() <= kMaxRenderScale)
            values.renderScale = static_cast<int>(it->get<int64_t>());
        else
            bad.push_back("renderScale: expected \"auto\" or a whole percentage from 50 to 100, found " + Shown(*it));
    }
    if (const auto it = doc.find("invertLook"); it != doc.end()) {
        if (it->is_boolean())
            values.invertLook = it->get<bool>();
        else
            bad.push_back("invertLook: expected true or false, found " + Shown(*it));
    }
    // Joins the complaints into one message, so a file with several bad fields still causes a
    // single warning.
    if (!bad.empty()) {
        problem = fileName + ": ";
        for (size_t i = 0; i < bad.size(); ++i) problem += (i ? "; " : "") + bad[i];
        problem += bad.size() == 1 ? "; that setting takes its default" : "; those settings take their defaults";
    }
    return values;
}

std::string PlayerSettings::Serialise(const Values& values) {
    json doc = json::object();
    doc["musicVolume"] = Rounded(values.musicVolume);
    doc["effectsVolume"] = Rounded(values.effectsVolume);
    doc["cameraSensitivity"] = Rounded(values.cameraSensitivity);
    doc["invertLook"] = values.invertLook;
    if (values.renderScale == kAutoRenderScale) doc["renderScale"] = "auto";
    else doc["renderScale"] = values.renderScale;
    return doc.dump(2) + "\n";
}

void PlayerSettings::Open(const std::filesystem::path& dataDir) {
    // Everything tied to an earlier file is reset first, so a failed read leaves plain defaults
    // and an empty m_Written.
    m_Values = Values{};
    m_File.clear();
    m_Written.clear();
    if (!dataDir.empty()) {
        m_File = dataDir / kFileName;
        std::string text;
        int error = 0;
        const std::string name = m_File.string();
        switch (engine::AtomicFile::ReadAll(m_File, text, error, kMaxFileBytes)) {
        case engine::AtomicFile::ReadStatus::Missing:
            break;  // a first start: nothing to say
        case engine::AtomicFile::ReadStatus::Failed:
            engine::Log::Warning(name + ": could not read it (" + engine::PreferenceFiles::ErrorText(error) +
                                 "); the default settings apply");
            break;
        case engine::AtomicFile::ReadStatus::NotAFile:
            engine::Log::Warning(name + ": not a regular file; the default settings apply");
            break;
        case engine::AtomicFile::ReadStatus::TooLarge:
            engine::Log::Warning(name + ": too large to be a settings file; the default settings apply");
            break;
        case engine::AtomicFile::ReadStatus::Read: {
            std::string problem;
            // When there was a problem m_Written stays empty, so the next Save differs from it and
            // replaces the file with corrected text.
            m_Values = Parse(text, name, problem);
            // A good file holds these values already: closing the panel unchanged writes nothing.
            if (problem.empty()) m_Written = Serialise(m_Values);
            else engine::Log::Warning(problem);
            char line[160];
            char scale[16] = "auto";
            if (m_Values.renderScale != kAutoRenderScale) std::snprintf(scale, sizeof scale, "%d %%", m_Values.renderScale);
            std::snprintf(line, sizeof line,
                          "settings: music %d %%, effects %d %%, camera speed %.2f, look %s, render scale %s (",
                          static_cast<int>(std::lround(m_Values.musicVolume * 100.0f)),
                          static_cast<int>(std::lround(m_Values.effectsVolume * 100.0f)),
                          static_cast<double>(m_Values.cameraSensitivity), m_Values.invertLook ? "inverted" : "not inverted",
                          scale);
            engine::Log::Info(line + name + ")");
            break;
        }
        }
    }
    // Runs on each path, so the defaults reach the audio system even without a file. The render
    // scale is not applied here; ApplyRender does that once a renderer exists.
    ApplyAudio();
}

void PlayerSettings::SetMusicVolume(float volume) {
    m_Values.musicVolume = Clamp(volume, 0.0f, 1.0f, m_Values.musicVolume);
    ApplyAudio();
}

void PlayerSettings::SetEffectsVolume(float volume) {
    m_Values.effectsVolume = Clamp(volume, 0.0f, 1.0f, m_Values.effectsVolume);
    ApplyAudio();
}

void PlayerSettings::SetCameraSensitivity(float sensitivity) {
    m_Values.cameraSensitivity = Clamp(sensitivity, kMinSensitivity, kMaxSensitivity, m_Values.cameraSensitivity);
}

void PlayerSettings::SetInvertLook(bool invert) { m_Values.invertLook = invert; }

void PlayerSettings::SetRenderScale(int percent) {
    // The automatic setting is tested before clamping, which would otherwise turn its 0 into 50.
    m_Values.renderScale = percent == kAutoRenderScale ? kAutoRenderScale : std::clamp(percent, kMinRenderScale, kMaxRenderScale);
    ApplyRender();
}

// Steps to the next lower choice, so a value between the choices joins the cycle: 80 gives 75, 60
// gives 50, and 50 or less gives automatic.
int PlayerSettings::NextRenderScale(int percent) {
    if (percent == kAutoRenderScale) return 100;
    if (percent > 75) return 75;
    if (percent > 50) return 50;
    return kAutoRenderScale;
}

void PlayerSettings::ApplyRender() const {
    engine::RenderSystem* render = m_World.Service<engine::RenderSystem>();
    if (!render) return;
    if (m_Values.renderScale == kAutoRenderScale) render->SetAutoRenderScale(true);
    else render->SetRenderScale(static_cast<float>(m_Values.renderScale) / 100.0f);
}

void PlayerSettings::ApplyAudio() const {
    engine::AudioSystem* audio = m_World.Service<engine::AudioSystem>();
    if (!audio) return;
    audio->SetBusVolume(engine::AudioBus::Music, m_Values.musicVolume);
    audio->SetBusVolume(engine::AudioBus::Effects, m_Values.effectsVolume);
}

// Scales both values in place. With a sensitivity of 2 and inverted look, 3 and 4 become 6 and -8.
void PlayerSettings::OrbitInput(float& horizontal, float& vertical) const {
    horizontal *= m_Values.cameraSensitivity;
    vertical *= m_Values.invertLook ? -m_Values.cameraSensitivity : m_Values.cameraSensitivity;
}

// Outcomes are gathered first so that m_Failing reflects any finished write before the comparison
// below relies on it.
void PlayerSettings::Save() {
    ReportOutcomes();
    if (m_File.empty()) return;
    std::string text = Serialise(m_Values);
    // Equal text is not enough to skip the write: m_Written records what was handed over, not what
    // reached the disk.
    if (text == m_Written && !m_Failing) return;
    // Copied before the text is moved into the job, since Flush may need it to rebuild a failed
    // write.
    m_Written = text;
    m_Writer.Start();
    m_Writer.Submit({m_File, {}, std::move(text)});
}

// Writes on the calling thread while holding the writer exclusively. It does not serialise
// m_Values, so changes made after the last Save are not included.
void PlayerSettings::Flush() {
    if (!m_File.empty()) {
        std::optional<engine::PreferenceWriter::Job> job = m_Writer.BeginExclusive();
        // Nothing is queued, but the last reported write failed: its job is gone, so it is built
        // again from m_Written.
        if (!job && m_Failing) job = engine::PreferenceWriter::Job{m_File, {}, m_Written};
        if (job) m_Writer.Write(*job);
        m_Writer.EndExclusive();
    }
    ReportOutcomes();
}

// Drains the finished writes into m_Failing and the log. An empty kind means a clean success; an
// outcome with a kind can still be ok, and is then logged without marking the write as failed.
void PlayerSettings::ReportOutcomes() {
    std::vector<engine::PreferenceWriter::Outcome> outcomes;
    if (!m_Writer.TakeOutcomes(outcomes)) return;
    for (const engine::PreferenceWriter::Outcome& outcome : outcomes) {
        if (outcome.kind.empty()) {
            m_Failing = false;
            continue;
        }
        if (!outcome.ok) m_Failing = true;
        // insert reports true only for a kind not seen before, so a folder that stays unwritable
        // does not fill the log. A later success does not clear the set.
        if (m_LoggedFailures.insert(outcome.kind).second)
            engine::Log::Write(outcome.level >= engine::PreferenceFiles::kError ? engine::LogLevel::Error
                                                                                : engine::LogLevel::Warning,
                               outcome.message);
    }
}

} // namespace game
