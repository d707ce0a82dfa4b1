// A sound loaded once by name from the content's sounds folder: its length, format and mixer data.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

/// Made and owned by AudioSystem (AudioSystem::GetClip); lives as long as the system. A clip whose file
/// is missing or unreadable is kept too, not loaded, so its warning is given once.
class AudioClip {
public:
    AudioClip(std::string name, std::filesystem::path file) : m_Name(std::move(name)), m_File(std::move(file)) {}
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return m_Name; }
    /// The file it was read from (the .wav looked for first when neither exists).
    const std::filesystem::path& File() const { return m_File; }
    /// True when the file was read and holds at least one sample: such a clip can play.
    bool IsLoaded() const { return m_Loaded; }
    /// Seconds at normal pitch; the same with and without an audio device.
    float Length() const { return m_Length; }
    int Frequency() const { return m_Frequency; }
    int Channels() const { return m_Channels; }
    int64_t Samples() const { return m_Samples; }

private:
    friend class AudioSystem;
    struct PitchedChunk {
        int pitchKey;      // pitch in hundredths
        Mix_Chunk* chunk;
    };

    std::string m_Name;
    std::filesystem::path m_File;
    bool m_Loaded = false;
    float m_Length = 0.0f;
    int m_Frequency = 0;
    int m_Channels = 0;
    int64_t m_Samples = 0;
    // Device mode only: the sound in the device's format, and copies resampled for other pitches (the
    // mixer has no pitch control), made on first use.
    Mix_Chunk* m_Chunk = nullptr;
    mutable std::vector<PitchedChunk> m_Pitched;  // a cache: filled while the clip is shared as const
};

} // namespace engine
