/*
 * Loads timelines by name on first request and keeps each outcome, good or failed, in one map.
 * Timeline reads the file, passes the document to TimelineAsset::Parse and stores the error text
 * beside a null asset, so later requests neither read the disk nor log again. Validate is a
 * separate route that touches neither the folder nor the map: it parses one given file, then looks
 * up the animation clips and sounds it names.
 */
#include "engine/timeline/TimelineLibrary.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include <nlohmann/json.hpp>
#include <system_error>

namespace engine {

namespace {
constexpr std::string_view kSuffix = ".timeline.json";

std::string Label(std::string_view name) { return "timelines/" + std::string(name) + std::string(kSuffix); }
} // namespace

TimelineLibrary::TimelineLibrary(std::filesystem::path folder) : m_Folder(std::move(folder)) {}

std::filesystem::path TimelineLibrary::DefaultFolder() { return ContentPaths::SourceFolder("timelines"); }

// Clearing the map destroys the assets, so pointers handed out by Timeline must no longer be used
// after this. Failures are forgotten too, so a bad name is tried and reported afresh.
void TimelineLibrary::SetFolder(std::filesystem::path folder) {
    m_Folder = std::move(folder);
    m_Entries.clear();
}

// The returned pointer stays good while other names are loaded, until SetFolder or the library's
// end. A file changed after its first load is not read again.
const TimelineAsset* TimelineLibrary::Timeline(std::string_view name, const Object* context) {
    auto it = m_Entries.find(name);
    if (it == m_Entries.end()) {
        Entry entry;
        nlohmann::json doc;
        // A name is a plain file name, not a path: "intro/fish" is refused before the disk is
        // touched.
        if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
            entry.error = "bad timeline name \"" + std::string(name) + "\"";
        else if (ReadJsonFile(m_Folder / (std::string(name) + std::string(kSuffix)), Label(name), doc, entry.error))
            entry.asset = TimelineAsset::Parse(doc, std::string(name), Label(name), entry.error);
        // Stored after a failure as well; this is what keeps a bad name from being loaded on each
        // call.
        it = m_Entries.emplace(std::string(name), std::move(entry)).first;
    }
    Entry& entry = it->second;
    if (!entry.asset && !entry.reported) {
        entry.reported = true;
        Log::Error(entry.error, context);
    }
    return entry.asset.get();
}

bool TimelineLibrary::Validate(const std::filesystem::path& file, const std::filesystem::path& animationFolder,
                               const std::filesystem::path& soundsFolder, std::vector<std::string>& errors) {
    std::string name = file.filename().string();
    // "fish.timeline.json" becomes "fish", and Label puts the suffix back for messages. A name
    // without the suffix is kept whole.
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) name.resize(name.size() - kSuffix.size());
    const std::string label = Label(name);
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(file, label, doc, error)) {
        errors.push_back(error);
        return false;
    }
    auto asset = TimelineAsset::Parse(doc, name, label, error);
    if (!asset) {
        errors.push_back(error);
        return false;
    }
    AnimationLibrary animation(animationFolder);
    // From here on problems are collected instead of ending the check, so one run lists each
    // missing clip and sound.
    bool ok = true;
    const auto& tracks = asset->Tracks();
    for (size_t t = 0; t < tracks.size(); ++t) {
        const TimelineTrack& track = tracks[t];
        const std::string place = label + ": tracks[" + std::to_string(t) + "]" + (track.name.empty() ? "" : " (\"" + track.name + "\")");
        for (size_t c = 0; c < track.clips.size(); ++c) {
            const TimelineClip& clip = track.clips[c];
            const std::string where = place + ": clips[" + std::to_string(c) + "]: clip: ";
            if (track.type == TimelineTrackType::Animation) {
                std::string clipError;
                if (!animation.Clip(clip.clip, clipError)) {
                    errors.push_back(where + "no usable animation clip \"" + clip.clip + "\" (" + clipError + ")");
                    ok = false;
                }
            } else if (track.type == TimelineTrackType::Audio) {
                // With an error_code, is_regular_file returns false instead of throwing, so a path
                // that cannot be examined counts as a missing sound.
                std::error_code ec;
                if (!std::filesystem::is_regular_file(soundsFolder / (clip.clip + ".wav"), ec) &&
                    !std::filesystem::is_regular_file(soundsFolder / (clip.clip + ".ogg"), ec)) {
                    errors.push_back(where + "no sound \"" + clip.clip + "\" in sounds/ (.wav or .ogg)");
                    ok = false;
                }
            }
        }
    }
    return ok;
}

} // namespace engine
