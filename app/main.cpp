/*
 * Parses the command line and hands over to one mode, whose result becomes the exit code. Help
 * wins over validation, validation over the collider tool, and the game runs when none of them is
 * asked for. A command line that does not parse exits with 2.
 */
#include "app/ColliderTool.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Validate.h"
#include "engine/data/SceneLoader.h"
#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    std::optional<app::Options> options = app::ParseCommandLine(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "purrvale: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (options->validate) {
        std::filesystem::path content =
            options->contentDir.empty() ? engine::ContentPaths::FindDefault(argv[0]) : std::filesystem::path(options->contentDir);
        return app::ValidateContent(content, options->validateFiles);
    }
    if (!options->collidersFile.empty()) {
        std::filesystem::path content =
            options->contentDir.empty() ? engine::ContentPaths::FindDefault(argv[0]) : std::filesystem::path(options->contentDir);
        // "prefabs/Chair.json" names a shipped file unless there is such a file where the command runs.
        std::filesystem::path file = options->collidersFile;
        // A relative path is tried first from the working directory, then under the content
        // folder; if neither exists, it is passed on as typed.
        if (!std::filesystem::exists(file) && file.is_relative() && std::filesystem::exists(content / file)) file = content / file;
        return app::RunColliderTool(content, file, options->removeColliders);
    }
    return app::RunGame(*options, argv[0]);
}
