// Writes small WAV files with a known format and length, and a throwaway content folder for them.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace audio_test {

struct WavLayout {
    int sampleRate = 22050;
    int channels = 1;
    int bits = 16;               // 8, 16, 24 or 32
    bool floatSamples = false;   // 32-bit IEEE float
    int64_t frames = 22050;
    bool listChunkFirst = false; // an odd-sized LIST chunk before "fmt " and "data"
    bool extensible = false;     // WAVE_FORMAT_EXTENSIBLE header
    bool unsetDataSize = false;  // data size written as 0xFFFFFFFF, as streaming writers leave it
    double steady = 0.0;         // when not 0: this level throughout (of full scale) instead of the sine
};

inline void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

/// A sine of 440 Hz at half scale (or a steady level) in the given format.
inline std::string WavBytes(const WavLayout& w) {
    const int sampleBytes = w.bits / 8;
    const int blockAlign = sampleBytes * w.channels;
    std::string data;
    data.reserve(static_cast<size_t>(w.frames * blockAlign));
    for (int64_t i = 0; i < w.frames; ++i) {
        const double x = w.steady != 0.0 ? w.steady
                                         : 0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / w.sampleRate);
        for (int c = 0; c < w.channels; ++c) {
            if (w.floatSamples) {
                float f = static_cast<float>(x);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                Put32(data, u);
            } else if (w.bits == 8) {
                data.push_back(static_cast<char>(static_cast<uint8_t>(128 + std::lround(x * 127))));
            } else {
                const auto v = static_cast<int32_t>(std::lround(x * ((1u << (w.bits - 1)) - 1)));
                for (int b = 0; b < sampleBytes; ++b) data.push_back(static_cast<char>((v >> (8 * b)) & 0xff));
            }
        }
    }
    std::string fmt;
    const uint16_t tag = w.floatSamples ? 3 : 1;
    Put16(fmt, w.extensible ? 0xFFFE : tag);
    Put16(fmt, static_cast<uint32_t>(w.channels));
    Put32(fmt, static_cast<uint32_t>(w.sampleRate));
    Put32(fmt, static_cast<uint32_t>(w.sampleRate * blockAlign));
    Put16(fmt, static_cast<uint32_t>(blockAlign));
    Put16(fmt, static_cast<uint32_t>(w.bits));
    if (w.extensible) {
        Put16(fmt, 22);
        Put16(fmt, static_cast<uint32_t>(w.bits));
        Put32(fmt, 0);  // channel mask
        Put16(fmt, tag);
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }

    std::string body = "WAVE";
    if (w.listChunkFirst) {
        body += "LIST";
        Put32(body, 5);
        body += std::string("INFOx", 5);
        body.push_back('\0');  // pad to even
    }
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, w.unsetDataSize ? 0xFFFFFFFFu : static_cast<uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A fresh folder under the system's temporary folder with an empty sounds/ in it.
inline std::filesystem::path FreshContent(const std::string& name) {
    auto root = std::filesystem::temp_directory_path() / ("purrvale-audio-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sounds");
    return root;
}

} // namespace audio_test
