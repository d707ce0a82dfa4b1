// The audio device and mixer of one world: clip loading, the channels sources play on, the global listener volume.
#pragma once
#include "engine/audio/AudioBus.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/System.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioListener;
class AudioSource;
class World;

struct AudioSettings {
    /// Where sounds/ is; empty: the world's SceneManager's content, else the source tree's.
    std::filesystem::path contentRoot;
    /// Never opens a device (the program's --headless runs).
    bool headless = false;
    /// Sounds that can play at once, one-shots included (at most AudioSystem::kMaxChannels).
    int channels = 32;
    int frequency = 44100;
    int bufferSamples = 1024;
    float listenerVolume = 1.0f;
};

/// Made once per world before its scenes load: `AudioSystem audio(world, AudioSettings{...});` joins the
/// frame and becomes world.Service<AudioSystem>(); it must be destroyed before the world.
///
/// It opens the audio device through the mixer. When headless, when no device opens, or when another
/// system already holds the mixer, it runs silent and keeps everything else: sources still play for
/// their clip's length, report IsPlaying and Time, loop and stop exactly as with a device, so game
/// code behaves the same in windowless runs. Playback runs on real (unscaled) time, so a paused game
/// (time scale near 0) does not freeze its sounds.
///
/// Each frame: BeginFrame advances every playing channel by the frame's unscaled delta and ends those
/// past their clip; EndFrame hands changed source volumes, mutes and distances to the mixer. Steady
/// frames allocate nothing.
///
/// A channel's volume is the source's volume (times a one-shot's scale, at most 1), times its bus's
/// volume, times the fade of a spatial source's distance to the listener, times the listener volume
/// (the sound on/off setting sits above everything). The voices are mixed with headroom and the sum's
/// peaks rounded off below full scale, so loud sounds together never clip (OutputLimiter).
///
/// Clips are files sounds/NAME.wav or sounds/NAME.ogg, read once and kept; a name with no readable
/// file gives one warning naming the file, and sources asked to play it play nothing.
class AudioSystem : public System {
public:
    static constexpr int kMaxChannels = 64;

    explicit AudioSystem(World& world, AudioSettings settings = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    World& GetWorld() const { return m_World; }

    /// True when a device is open and sounds reach the mixer (with SDL_AUDIODRIVER=dummy it is silent
    /// but open).
    bool HasDevice() const { return m_Device; }
    /// Why there is no device ("headless", or the device's error); empty when there is one.
    const std::string& SilentReason() const { return m_SilentReason; }

    /// The global listener volume, 0 (sound off) to 1; applies to every channel at once, playing or not.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return m_ListenerVolume; }

    /// The volume of one bus, 0 to 1 (default 1); applies to its channels at once, playing or not.
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return m_BusVolumes[static_cast<size_t>(bus)]; }

    /// The listener spatial sources are heard from (AudioListener sets itself); null: none.
    void SetListener(AudioListener* listener);
    const AudioListener* Listener() const { return m_Listener; }
    /// How loud a spatial source at `distance` metres from the listener is, 0 to 1.
    static float DistanceGain(float distance, float minDistance, float maxDistance);

    /// The clip called `name`, loaded on first request and kept. Never null: check IsLoaded.
    const AudioClip& GetClip(std::string_view name);
    /// Clips asked for so far (loaded or found missing).
    size_t ClipCount() const { return m_Clips.size(); }
    const std::filesystem::path& SoundsFolder() const { return m_SoundsFolder; }

    int ChannelCount() const { return static_cast<int>(m_Voices.size()); }
    /// The volume last handed to the mixer for `channel`, 0..128 (the mixer's scale), whether or not a
    /// device is open; -1 for a free or unknown channel.
    int MixerVolume(int channel) const;
    /// Channels playing or paused now, one-shots included.
    int BusyChannelCount() const;

    void BeginFrame(World& world) override;
    void EndFrame(World& world) override;

private:
    friend class AudioSource;

    struct Voice {
        AudioSource* source = nullptr;  // null: the channel is free
        const AudioClip* clip = nullptr;
        double time = 0.0;              // position in the clip, seconds at normal pitch
        float rate = 1.0f;              // pitch when it started
        float volumeScale = 1.0f;       // one-shot scale
        int mixerVolume = -1;           // what the mixer channel was last given, 0..128
        uint32_t serial = 0;            // start order, to replace the oldest one-shot when full
        bool loop = false;
        bool paused = false;
        bool oneShot = false;
    };

    /// Starts `clip` on a free channel for `source`; -1 when none is free (or the mixer refused).
    int StartVoice(AudioSource& source, const AudioClip& clip, float pitch, float volumeScale, bool loop, bool oneShot);
    void StopVoice(int channel);
    /// Stops (or pauses, resumes) every channel of `source`, its one-shots included.
    void StopVoices(AudioSource& source);
    void PauseVoices(AudioSource& source, bool pause);
    const Voice& VoiceAt(int channel) const { return m_Voices[static_cast<size_t>(channel)]; }
    int VolumeFor(const Voice& voice) const;
    float SpatialGain(const AudioSource& source) const;
    void ApplyVolume(int channel, Voice& voice);
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    void Load(AudioClip& clip);
    bool OpenDevice();
    /// The mixer's post-mix hook: brings the mixed buffer back up from its headroom (OutputLimiter).
    static void LimitOutput(void* system, uint8_t* stream, int bytes);

    World& m_World;
    AudioSettings m_Settings;
    std::filesystem::path m_SoundsFolder;
    bool m_Device = false;
    bool m_SdlAudio = false;
    std::string m_SilentReason;
    // Device format, for lengths and resampling.
    int m_DeviceFrequency = 0;
    uint16_t m_DeviceFormat = 0;
    int m_DeviceChannels = 0;
    float m_ListenerVolume = 1.0f;
    std::array<float, kAudioBusCount> m_BusVolumes{1.0f, 1.0f};
    AudioListener* m_Listener = nullptr;
    std::vector<Voice> m_Voices;  // index = mixer channel
    uint32_t m_NextSerial = 1;
    bool m_FullWarned = false;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> m_Clips;
};

} // namespace engine
