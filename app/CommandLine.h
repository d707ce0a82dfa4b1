// The program's command line: what to run (game, headless run, validation) and with which settings.
#pragma once
#include <cstdint>
#include <optional>
#include <array>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    bool validate = false;
    std::vector<std::string> validateFiles;
    std::string collidersFile;  // --generate-colliders / --remove-colliders FILE
    bool removeColliders = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0;
    bool dtGiven = false;       // a windowed run steps at `dt` too instead of following the clock
    std::string dataDir;
    std::string contentDir;
    std::string scene;
    std::string inputFile;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool screenGiven = false;   // a window opens at 1280 x 720 unless --screen says otherwise
    std::array<int, 4> safeArea{0, 0, 0, 0};  // pixels at the left, top, right and bottom edge kept clear of controls
    std::string screenshot;
    bool fullscreen = false;
    std::optional<float> renderScale; // --render-scale X, 0 for auto; unset: the player's setting
    bool debugKeys = false;     // tester keys: F9/F10 end a mission, F1 opens the inspector
    std::string trace;          // object paths whose position is printed each second
    std::optional<uint64_t> monkey; // --monkey SEED: a soak run of random play
};

/// Parses argv; on a bad flag returns nothing and sets `error` to one line naming the flag.
std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error);
/// The text of --help.
std::string HelpText();

} // namespace app
