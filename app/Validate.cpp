/*
 * Builds a list of content files, either those named by the caller or all the JSON files in three
 * content folders, and validates each one. The file name picks the timeline or the scene
 * validator. Verdicts go to standard output and the problems behind them to standard error, and
 * one bad file is enough for exit code 1.
 */
#include "app/Validate.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/timeline/TimelineLibrary.h"
#include <algorithm>
#include <cstdio>

namespace app {

namespace fs = std::filesystem;

int ValidateContent(const fs::path& contentRoot, const std::vector<std::string>& files) {
    std::vector<fs::path> targets;
    for (const std::string& f : files) targets.emplace_back(f);
    if (targets.empty()) {
        // Checking a whole folder that is not one (a mistyped --content) must not pass as "0 checked".
        std::error_code ec;
        if (!fs::is_regular_file(contentRoot / "scenes" / "Base.json", ec)) {
            std::fprintf(stderr, "%s is not a content folder: it has no scenes/Base.json\n", contentRoot.string().c_str());
            return 1;
        }
        for (const char* folder : {"scenes", "prefabs", "timelines"}) {
            std::error_code ec;
            // With the error code overload, a folder that cannot be opened gives an empty range
            // instead of throwing.
            for (const auto& entry : fs::directory_iterator(contentRoot / folder, ec))
                if (entry.path().extension() == ".json") targets.push_back(entry.path());
        }
        // Directory order is unspecified, so sorting keeps the report the same between runs.
        std::sort(targets.begin(), targets.end());
    }
    engine::ContentPaths paths(contentRoot);
    // Loading reports through the log too; keep standard output for the verdicts.
    engine::Log::SetEcho(false);
    int bad = 0;
    for (const fs::path& file : targets) {
        std::vector<std::string> errors;
        // The whole name is tested because extension() gives only ".json" for "x.timeline.json".
        const bool isTimeline = file.filename().string().ends_with(".timeline.json");
        const bool ok = isTimeline ? engine::TimelineLibrary::Validate(file, contentRoot / "animation", contentRoot / "sounds", errors)
                                   : engine::SceneLoader::Validate(file, paths, errors);
        if (ok) {
            std::printf("ok      %s\n", file.string().c_str());
        } else {
            ++bad;
            std::printf("invalid %s\n", file.string().c_str());
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", engine::Log::Printable(e).c_str());
        }
    }
    std::printf("%zu file(s) checked, %d invalid\n", targets.size(), bad);
    return bad ? 1 : 0;
}

} // namespace app
