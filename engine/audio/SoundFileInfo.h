// The format and length of a sound file (a WAV header, or an Ogg Vorbis stream), read without decoding the sound.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct SoundFileInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;      // 0 for compressed streams
    bool floatSamples = false;  // WAV with IEEE float samples
    int64_t frames = 0;         // samples per channel
    // Where the samples of a plain PCM or float WAV are (0 for other kinds).
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }

    /// Reads `file`, a WAV (PCM, float, or any encoding with a "fact" frame count) or an Ogg Vorbis file
    /// (chosen by the file's first bytes, not its name). False with `error` saying what is wrong.
    /// Only a regular file of at most kMaxBytes is read: a pipe or a device in its place is an error.
    static bool Read(const std::filesystem::path& file, SoundFileInfo& info, std::string& error);
    /// The same for the bytes of a whole sound file.
    static bool Parse(std::string_view bytes, SoundFileInfo& info, std::string& error);

    static constexpr std::uintmax_t kMaxBytes = std::uintmax_t(256) << 20;
};

} // namespace engine
