// Loads cut-scene timelines from one content folder, once each, and shares them between players.
#pragma once
#include "engine/timeline/TimelineAsset.h"
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

/// Files are FOLDER/NAME.timeline.json. A file that fails to load is reported once (an error naming the
/// file and the place in it) and remembered as failed.
class TimelineLibrary {
public:
    explicit TimelineLibrary(std::filesystem::path folder = DefaultFolder());
    /// The source tree's content/timelines folder.
    static std::filesystem::path DefaultFolder();
    const std::filesystem::path& Folder() const { return m_Folder; }
    void SetFolder(std::filesystem::path folder);

    /// The timeline, loaded on first use; null when it is missing or bad. `context` is named in the log.
    const TimelineAsset* Timeline(std::string_view name, const Object* context = nullptr);

    /// Checks one timeline file without a running world: its format, and that the animation clips it plays
    /// are in `animationFolder` and the sounds in `soundsFolder`. Each problem is one line in `errors`.
    static bool Validate(const std::filesystem::path& file, const std::filesystem::path& animationFolder,
                         const std::filesystem::path& soundsFolder, std::vector<std::string>& errors);

private:
    struct Entry {
        std::unique_ptr<TimelineAsset> asset;
        std::string error;
        bool reported = false;
    };
    std::filesystem::path m_Folder;
    std::map<std::string, Entry, std::less<>> m_Entries;
};

} // namespace engine
