// Fuzz target: prefs.json as the game finds it at start, with a good backup beside it (the damaged
// file is set aside, the backup read, the good values kept).
#include "engine/prefs/PreferenceFiles.h"
#include "tests/fuzz/FuzzInput.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzzing::Text(data, size);
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("purrvale-fuzz-prefs-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::ofstream(dir / engine::PreferenceFiles::kFileName, std::ios::binary) << text;
    std::ofstream(dir / engine::PreferenceFiles::kBackupName, std::ios::binary) << R"({"Cash": 10, "Unlock_level": 2})";
    engine::PreferenceMap values;
    engine::PreferenceFiles::Load(dir, values, [](int, const std::string&) {});
    (void)engine::PreferenceFiles::Serialise(values);
    fs::remove_all(dir, ec);
    return 0;
}
