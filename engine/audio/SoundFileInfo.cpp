/*
 * Works out a sound's rate, channels and length from its container, leaving the samples undecoded.
 * Read loads the whole file and hands it to Parse, which picks the WAV or Ogg reader by the first
 * four bytes. The readers fill the caller's info as they go, so after a false return it may be
 * partly filled and only error is meaningful.
 */
#include "engine/audio/SoundFileInfo.h"
#include "engine/data/ContentFile.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value from single bytes, low byte first, so neither the host's byte order nor the
// pointer's alignment matters: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Walks the chunks first and judges afterwards, because the format, fact and data chunks may come
// in any order. The length then comes from the data size for PCM and float, and from the fact
// chunk for other encodings.
bool ReadWav(std::string_view bytes, SoundFileInfo& info, std::string& error) {
    const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint64_t fileSize = bytes.size();
    if (fileSize < 12 || std::memcmp(file + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    bool haveFormat = false, haveData = false;
    uint16_t formatTag = 0, blockAlign = 0;
    // -1 means no fact chunk was seen, as 0 is a count a file can hold.
    int64_t factFrames = -1;
    uint64_t dataOffset = 0, dataBytes = 0;
    uint64_t pos = 12;
    // Chunks may come in any order and unknown ones (LIST, cue, ...) are skipped; chunk sizes are padded to
    // an even number of bytes.
    while (pos + 8 <= fileSize) {
        const uint8_t* head = file + pos;
        // Kept in 64 bits so that adding a size near 4 GB to pos cannot wrap round and send the
        // walk backwards.
        const uint64_t size = U32(head + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "WAV format chunk is too short";
                return false;
            }
            // 26 bytes reach just past the two at offset 24 that hold the extensible layout's real
            // encoding. A shorter chunk leaves the rest zero.
            std::array<uint8_t, 26> fmt{};
            const uint64_t want = std::min<uint64_t>(size, fmt.size());
            // The loop condition guarantees body <= fileSize, so this subtraction cannot wrap.
            if (want > fileSize - body) {
                error = "WAV format chunk is cut short";
                return false;
            }
            std::memcpy(fmt.data(), file + body, want);
            formatTag = U16(fmt.data());
            info.channels = U16(fmt.data() + 2);
            info.sampleRate = static_cast<int>(U32(fmt.data() + 4));
            blockAlign = U16(fmt.data() + 12);
            info.bitsPerSample = U16(fmt.data() + 14);
            // The extensible layout keeps the real encoding in the first two bytes of its sub-format id.
            if (formatTag == kFormatExtensible && size >= 26) formatTag = U16(fmt.data() + 24);
            haveFormat = true;
        } else if (std::memcmp(head, "fact", 4) == 0 && size >= 4) {
            if (fileSize - body >= 4) factFrames = U32(file + body);
        } else if (std::memcmp(head, "data", 4) == 0) {
            dataOffset = body;
            // Writers that stream sometimes leave the size unset (0 or all ones): take what the file holds.
            const uint64_t available = fileSize > body ? fileSize - body : 0;
            dataBytes = (size == 0 || size > available) ? available : size;
            haveData = true;
        }
        // A 5-byte chunk moves pos by 8 + 5 + 1 = 14. A size running past the end puts pos beyond
        // fileSize, which ends the loop.
        pos = body + size + (size & 1);
    }
    if (!haveFormat) {
        error = "WAV file has no format chunk";
        return false;
    }
    if (!haveData) {
        error = "WAV file has no data chunk";
        return false;
    }
    // A zero blockAlign has to be turned away here because it is the divisor below.
    if (info.channels <= 0 || info.sampleRate <= 0 || blockAlign == 0) {
        error = "WAV format chunk gives " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.sampleRate) + " Hz";
        return false;
    }
    if (formatTag == kFormatPcm || formatTag == kFormatFloat) {
        info.floatSamples = formatTag == kFormatFloat;
        // The division drops a trailing partial frame: 10 bytes with a blockAlign of 4 give 2
        // frames, and dataBytes then becomes 8 to match.
        info.frames = static_cast<int64_t>(dataBytes / blockAlign);
        info.dataOffset = dataOffset;
        info.dataBytes = static_cast<uint64_t>(info.frames) * blockAlign;
        return true;
    }
    // The byte count of other encodings does not tell their length, so the fact chunk's count
    // stands in for it.
    if (factFrames >= 0) {
        info.frames = factFrames;
        info.bitsPerSample = 0;
        return true;
    }
    error = "WAV encoding " + std::to_string(formatTag) + " is not PCM and the file gives no frame count";
    return false;
}

bool ReadOgg(std::string_view bytes, SoundFileInfo& info, std::string& error) {
    // The decoder takes the length as an int, so a larger size would not survive the cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "is too large for an Ogg Vorbis stream";
        return false;
    }
    int code = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &code, nullptr);
    if (!vorbis) {
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    const stb_vorbis_info v = stb_vorbis_get_info(vorbis);
    info.sampleRate = static_cast<int>(v.sample_rate);
    info.channels = v.channels;
    info.bitsPerSample = 0;
    info.frames = stb_vorbis_stream_length_in_samples(vorbis);
    // Closed before the checks, so both returns below leave the decoder released; v is a copy and
    // stays valid.
    stb_vorbis_close(vorbis);
    if (info.sampleRate <= 0 || info.channels <= 0) {
        error = "Ogg Vorbis stream gives no sample rate";
        return false;
    }
    return true;
}

} // namespace

bool SoundFileInfo::Read(const std::filesystem::path& file, SoundFileInfo& info, std::string& error) {
    info = SoundFileInfo{};
    std::string bytes, why;
    if (!ReadContentFile(file, bytes, why, kMaxBytes)) {
        error = "cannot be read (" + why + ")";
        return false;
    }
    return Parse(bytes, info, error);
}

bool SoundFileInfo::Parse(std::string_view bytes, SoundFileInfo& info, std::string& error) {
    info = SoundFileInfo{};
    if (bytes.size() < 12) {
        error = "is too short to be a sound file";
        return false;
    }
    if (bytes.substr(0, 4) == "RIFF") return ReadWav(bytes, info, error);
    if (bytes.substr(0, 4) == "OggS") return ReadOgg(bytes, info, error);
    error = "is neither a WAV nor an Ogg file";
    return false;
}

} // namespace engine
