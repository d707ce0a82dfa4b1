/*
 * Keeps one voice per mixer channel, with the voice index equal to the channel number, and mirrors
 * each start, stop, pause and volume change to the device when there is one. Clips are loaded on
 * first request and cached by name; playing at another pitch uses a resampled copy stored with the
 * clip. Playback time comes from the frame clock rather than the mixer, so voices advance and end
 * the same way when running silent. BeginFrame advances and ends voices; EndFrame recomputes
 * volumes from the sources' current fields and positions.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OutputLimiter.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/data/ContentFile.h"
#include "engine/data/SceneManager.h"
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <system_error>

namespace engine {

namespace {

// The mixer is one per process: the first system to open it owns it; others run silent.
AudioSystem* s_MixerOwner = nullptr;

// Limit for each clip; every copy is a full resampled sound in memory.
constexpr int kMaxPitchedCopies = 16;

// Anything not finite becomes 0, so even positive infinity is silence rather than full volume.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

float ClampPitch(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 4.0f) : 1.0f; }

// Rounding lets close pitches share a copy: 1.204 and 1.2 both give 120, and 1.004 gives 100, the
// unresampled sound.
int PitchKey(float pitch) { return static_cast<int>(std::lround(pitch * 100.0f)); }

// Linear interpolation between neighbouring frames for the common sample types; other types take the
// nearest frame.
void Resample(const uint8_t* src, uint32_t srcFrames, uint8_t* dst, uint32_t dstFrames, double step, uint16_t format,
              int channels) {
    const int sampleBytes = SDL_AUDIO_BITSIZE(format) / 8;
    const size_t frameBytes = static_cast<size_t>(sampleBytes) * static_cast<size_t>(channels);
    for (uint32_t i = 0; i < dstFrames; ++i) {
        // Position in source frames. With step 1.5, output frame 3 reads position 4.5, halfway
        // between frames 4 and 5.
        const double pos = i * step;
        // The subtraction would wrap for an empty source, so srcFrames must be at least 1.
        const uint32_t a = std::min(static_cast<uint32_t>(pos), srcFrames - 1);
        // The last frame has no successor and is blended with itself.
        const uint32_t b = std::min(a + 1, srcFrames - 1);
        const float t = static_cast<float>(pos - a);
        uint8_t* out = dst + i * frameBytes;
        if (format == AUDIO_S16SYS) {
            const auto* s = reinterpret_cast<const int16_t*>(src);
            auto* d = reinterpret_cast<int16_t*>(out);
            for (int c = 0; c < channels; ++c) {
                const float x = s[a * channels + c], y = s[b * channels + c];
                d[c] = static_cast<int16_t>(std::lround(x + (y - x) * t));
            }
        } else if (format == AUDIO_F32SYS) {
            const auto* s = reinterpret_cast<const float*>(src);
            auto* d = reinterpret_cast<float*>(out);
            for (int c = 0; c < channels; ++c) {
                const float x = s[a * channels + c], y = s[b * channels + c];
                d[c] = x + (y - x) * t;
            }
        } else {
            std::memcpy(out, src + (t < 0.5f ? a : b) * frameBytes, frameBytes);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- set-up

AudioSystem::AudioSystem(World& world, AudioSettings settings) : m_World(world), m_Settings(std::move(settings)) {
    // The content root is taken from the settings, else from the scene manager's loader, else from
    // the path built into the program.
    std::filesystem::path root = m_Settings.contentRoot;
    if (root.empty()) {
        if (SceneManager* scenes = world.Service<SceneManager>()) root = scenes->Loader().Paths().Root();
    }
    if (root.empty()) root = PURRVALE_SOURCE_CONTENT;
    m_SoundsFolder = root / "sounds";
    m_ListenerVolume = Clamp01(m_Settings.listenerVolume);
    // At least one voice even for a zero or negative setting. The device is given this same number
    // of channels.
    m_Voices.resize(static_cast<size_t>(std::clamp(m_Settings.channels, 1, kMaxChannels)));

    if (m_Settings.headless) {
        m_SilentReason = "headless";
    } else if (s_MixerOwner) {
        m_SilentReason = "another audio system holds the device";
    } else {
        m_Device = OpenDevice();
        // Set only after a successful open, so a failure leaves the mixer free for a later system
        // to try.
        if (m_Device) s_MixerOwner = this;
    }
    if (!m_Device && !m_Settings.headless) Log::Info("audio: running silent (" + m_SilentReason + ")");

    world.AddSystem(*this);
    // Must come before the loop below, since Play finds the system through this service.
    world.SetService<AudioSystem>(this);

    // Sources enabled before the system existed missed their chance to play on enable.
    std::vector<AudioSource*> existing;
    world.FindObjectsOfType(existing);
    for (AudioSource* s : existing) {
        if (!s->m_AwaitingSystem) continue;
        s->m_AwaitingSystem = false;
        if (s->IsActiveAndEnabled() && !s->IsDestroyPending()) s->Play();
    }
    std::vector<AudioListener*> listeners;
    world.FindObjectsOfType(listeners);
    // Each enabled listener replaces the one before, so the last one found hears.
    for (AudioListener* l : listeners)
        if (l->IsActiveAndEnabled() && !l->IsDestroyPending()) SetListener(l);
}

// Runs after mixing, on the whole output. Samples in formats other than native 16-bit integer and
// 32-bit float pass through unchanged.
void AudioSystem::LimitOutput(void* system, uint8_t* stream, int bytes) {
    // The mixer's thread: arithmetic on its buffer only.
    const auto format = static_cast<const AudioSystem*>(system)->m_DeviceFormat;
    const size_t length = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    if (format == AUDIO_S16SYS) output_limiter::ApplyS16(reinterpret_cast<int16_t*>(stream), length / sizeof(int16_t));
    else if (format == AUDIO_F32SYS) output_limiter::ApplyF32(reinterpret_cast<float*>(stream), length / sizeof(float));
}

// Opens SDL audio first and the mixer on top of it. A failure undoes what was opened, records the
// reason for the log and returns false, after which the system runs silent.
bool AudioSystem::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_SilentReason = std::string("no audio driver: ") + SDL_GetError();
        return false;
    }
    m_SdlAudio = true;
    Mix_Init(MIX_INIT_OGG);  // without it Ogg clips fail to load, WAV still works
    if (Mix_OpenAudio(m_Settings.frequency, MIX_DEFAULT_FORMAT, 2, m_Settings.bufferSamples) != 0) {
        m_SilentReason = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_SdlAudio = false;
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on other values than those asked for, and resampling and limiting must
    // use the real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    m_DeviceFrequency = frequency;
    m_DeviceFormat = format;
    m_DeviceChannels = channels;
    Mix_AllocateChannels(ChannelCount());
    Mix_ReserveChannels(0);
    Mix_Volume(-1, 0);  // each channel gets its own volume when it starts
    // Lowers the whole mix by the limiter's headroom, so that loud sums have room before the
    // limiter handles them.
    Mix_MasterVolume(static_cast<int>(std::lround(output_limiter::kHeadroom * MIX_MAX_VOLUME)));
    // Installed after m_DeviceFormat is set, because the callback reads it on the mixer's thread.
    Mix_SetPostMix(&AudioSystem::LimitOutput, this);
    return true;
}

// The order matters: sources forget the system, channels halt, clips are freed, and only then does
// the mixer close.
AudioSystem::~AudioSystem() {
    // Sources may outlive the system, so their links are cleared here; otherwise their later Stop
    // or destructor would call into a destroyed object.
    for (Voice& v : m_Voices) {
        if (v.source) {
            v.source->m_System = nullptr;
            v.source->m_Channel = -1;
            v.source->m_VoiceCount = 0;
        }
        v = Voice{};
    }
    SetListener(nullptr);
    // No channel may still be reading a chunk when the clips are freed below.
    if (m_Device) Mix_HaltChannel(-1);
    m_Clips.clear();  // frees the mixer's copies while the mixer is still open
    if (m_Device) {
        // The callback holds a pointer to this system and must not run once it is gone.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_MasterVolume(MIX_MAX_VOLUME);
        Mix_CloseAudio();
        Mix_Quit();
        s_MixerOwner = nullptr;
    }
    if (m_SdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_World.RemoveSystem(*this);
    // Another system may have taken over the service since, and then its registration stays.
    if (m_World.Service<AudioSystem>() == this) m_World.SetService<AudioSystem>(nullptr);
}

// ---------------------------------------------------------------- clips

const AudioClip& AudioSystem::GetClip(std::string_view name) {
    // Failed clips are found here too, so a bad name costs one disk lookup and one warning.
    if (auto it = m_Clips.find(name); it != m_Clips.end()) return *it->second;
    auto clip = std::make_unique<AudioClip>(std::string(name), std::filesystem::path{});
    Load(*clip);
    // The map holds pointers, so a returned reference stays valid as more clips are added.
    return *m_Clips.emplace(std::string(name), std::move(clip)).first->second;
}

// m_Loaded is set only at the very end, so every early return leaves a clip that is known by name
// and file but cannot play.
void AudioSystem::Load(AudioClip& clip) {
    std::error_code ec;
    const std::filesystem::path wav = m_SoundsFolder / (clip.m_Name + ".wav");
    const std::filesystem::path ogg = m_SoundsFolder / (clip.m_Name + ".ogg");
    // Whatever stands at the name is read (a pipe or a device is refused there, by name), so that
    // one that is not a file is reported as such rather than as missing.
    if (std::filesystem::exists(wav, ec)) {
        clip.m_File = wav;
    } else if (std::filesystem::exists(ogg, ec)) {
        clip.m_File = ogg;
    } else {
        clip.m_File = wav;
        Log::Warning("audio: sound \"" + clip.m_Name + "\" not found: no file " + wav.string() + " (or .ogg)");
        return;
    }

    // Read once: the same bytes give the length and, with a device, the decoded sound.
    std::string bytes, error;
    if (!ReadContentFile(clip.m_File, bytes, error, SoundFileInfo::kMaxBytes)) {
        Log::Warning("audio: sound file " + clip.m_File.string() + " cannot be read (" + error + ")");
        return;
    }
    SoundFileInfo info;
    if (!SoundFileInfo::Parse(bytes, info, error)) {
        Log::Warning("audio: sound file " + clip.m_File.string() + " " + error);
        return;
    }
    if (info.frames <= 0) {
        Log::Warning("audio: sound file " + clip.m_File.string() + " holds no samples");
        return;
    }
    // Taken from the file itself rather than the decoded chunk, which is in the device's format
    // and absent when silent.
    clip.m_Frequency = info.sampleRate;
    clip.m_Channels = info.channels;
    clip.m_Samples = info.frames;
    clip.m_Length = static_cast<float>(info.Seconds());

    if (m_Device) {
        // The stream reads straight from `bytes` without copying, which is enough because decoding
        // finishes within this call. The final 1 makes the mixer close the stream.
        clip.m_Chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!clip.m_Chunk) {
            Log::Warning("audio: sound file " + clip.m_File.string() + " cannot be decoded: " + Mix_GetError());
            return;
        }
    }
    clip.m_Loaded = true;
}

// Returns the clip's sound at the given pitch, making and caching a resampled copy when none
// exists. The clip owns the result; it is null when the clip has no device sound.
Mix_Chunk* AudioSystem::ChunkFor(const AudioClip& clip, float pitch) {
    const int key = PitchKey(pitch);
    if (key == 100 || !clip.m_Chunk) return clip.m_Chunk;
    for (const AudioClip::PitchedChunk& p : clip.m_Pitched)
        if (p.pitchKey == key) return p.chunk;
    const int frameBytes = SDL_AUDIO_BITSIZE(m_DeviceFormat) / 8 * m_DeviceChannels;
    const uint32_t srcFrames = frameBytes > 0 ? clip.m_Chunk->alen / static_cast<uint32_t>(frameBytes) : 0;
    if (clip.m_Pitched.size() >= kMaxPitchedCopies || srcFrames == 0) {
        // Out of room for copies: the nearest pitch made so far serves.
        Mix_Chunk* best = clip.m_Chunk;
        // The search starts from the original sound at key 100. For key 130 with copies at 120 and
        // 150, the distances are 30, 10 and 20, so the copy at 120 is used.
        int bestDistance = std::abs(key - 100);
        for (const AudioClip::PitchedChunk& p : clip.m_Pitched) {
            if (std::abs(key - p.pitchKey) < bestDistance) {
                best = p.chunk;
                bestDistance = std::abs(key - p.pitchKey);
            }
        }
        return best;
    }
    const double step = key / 100.0;
    // Faster playback needs fewer frames: 3000 source frames give 2000 at key 150 and 6000 at key
    // 50. The minimum of 1 covers tiny clips, such as one frame at key 400.
    const auto dstFrames = std::max<uint32_t>(1, static_cast<uint32_t>(srcFrames / step));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    auto* data = static_cast<uint8_t*>(SDL_malloc(static_cast<size_t>(dstFrames) * static_cast<size_t>(frameBytes)));
    // One of the two may have been allocated; SDL_free accepts null for the other. The sound then
    // plays at normal pitch.
    if (!chunk || !data) {
        SDL_free(chunk);
        SDL_free(data);
        return clip.m_Chunk;
    }
    Resample(clip.m_Chunk->abuf, srcFrames, data, dstFrames, step, m_DeviceFormat, m_DeviceChannels);
    chunk->allocated = 1;  // Mix_FreeChunk releases the buffer with SDL_free
    chunk->abuf = data;
    chunk->alen = dstFrames * static_cast<uint32_t>(frameBytes);
    chunk->volume = MIX_MAX_VOLUME;
    clip.m_Pitched.push_back({key, chunk});
    return chunk;
}

// ---------------------------------------------------------------- channels

int AudioSystem::MixerVolume(int channel) const {
    if (channel < 0 || channel >= ChannelCount()) return -1;
    const Voice& v = VoiceAt(channel);
    return v.source ? v.mixerVolume : -1;
}

int AudioSystem::BusyChannelCount() const {
    return static_cast<int>(std::count_if(m_Voices.begin(), m_Voices.end(), [](const Voice& v) { return v.source; }));
}

// Takes the first free channel, or the oldest one-shot's, and returns its number, or -1 when
// nothing was started. Storing the number in m_Channel is left to the caller, since only main
// clips have one.
int AudioSystem::StartVoice(AudioSource& source, const AudioClip& clip, float pitch, float volumeScale, bool loop,
                            bool oneShot) {
    int channel = -1;
    for (size_t i = 0; i < m_Voices.size(); ++i) {
        if (!m_Voices[i].source) {
            channel = static_cast<int>(i);
            break;
        }
    }
    if (channel < 0) {
        // Full: the oldest one-shot gives way; main clips are never cut for another sound.
        uint32_t oldest = UINT32_MAX;
        for (size_t i = 0; i < m_Voices.size(); ++i) {
            if (m_Voices[i].oneShot && m_Voices[i].serial < oldest) {
                oldest = m_Voices[i].serial;
                channel = static_cast<int>(i);
            }
        }
        if (channel < 0) {
            if (!m_FullWarned)
                Log::Warning("audio: all " + std::to_string(ChannelCount()) + " channels are playing; \"" + clip.Name() +
                                 "\" was not played (further ones are dropped without a warning)",
                             &source);
            m_FullWarned = true;
            return -1;
        }
        // The victim may belong to the source now starting, whose m_System can become null here;
        // it is set again below.
        StopVoice(channel);
    }

    Voice& v = m_Voices[static_cast<size_t>(channel)];
    v.source = &source;
    v.clip = &clip;
    v.time = 0.0;
    v.rate = ClampPitch(pitch);
    v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    v.serial = m_NextSerial++;
    v.loop = loop;
    v.paused = false;
    v.oneShot = oneShot;
    // No real volume equals -1, so the next ApplyVolume is sure to write to the channel, which may
    // still have its previous sound's volume.
    v.mixerVolume = -1;
    if (m_Device) {
        // Set before playing, so the first samples are already at the right volume.
        ApplyVolume(channel, v);
        Mix_Chunk* chunk = ChunkFor(clip, v.rate);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            Log::Warning("audio: the mixer did not play \"" + clip.Name() + "\": " + Mix_GetError(), &source);
            // The source has not been changed yet, so clearing the voice undoes everything.
            v = Voice{};
            return -1;
        }
    } else {
        v.mixerVolume = VolumeFor(v);
    }
    source.m_System = this;
    // Paired with the decrement in StopVoice; the count reaching zero is what releases the source
    // from the system.
    ++source.m_VoiceCount;
    return channel;
}

void AudioSystem::StopVoice(int channel) {
    Voice& v = m_Voices[static_cast<size_t>(channel)];
    if (!v.source) return;
    AudioSource& source = *v.source;
    // Ending a one-shot must leave the main clip's channel alone.
    if (!v.oneShot && source.m_Channel == channel) source.m_Channel = -1;
    // A source holding no channel lets go of the system, so it never refers to one that is gone.
    if (--source.m_VoiceCount == 0) source.m_System = nullptr;
    if (m_Device) Mix_HaltChannel(channel);
    // Cleared last, as the steps above still need the source and the one-shot flag.
    v = Voice{};
}

void AudioSystem::StopVoices(AudioSource& source) {
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].source == &source) StopVoice(static_cast<int>(i));
    source.m_Channel = -1;
}

void AudioSystem::PauseVoices(AudioSource& source, bool pause) {
    for (size_t i = 0; i < m_Voices.size(); ++i) {
        Voice& v = m_Voices[i];
        // Voices already in the wanted state are skipped, so repeated calls do not reach the
        // mixer.
        if (v.source != &source || v.paused == pause) continue;
        v.paused = pause;
        if (m_Device) {
            if (pause)
                Mix_Pause(static_cast<int>(i));
            else
                Mix_Resume(static_cast<int>(i));
        }
    }
}

// With distances 1 and 10, a sound 4 away gets (10 - 4) / 9, about 0.67.
float AudioSystem::DistanceGain(float distance, float minDistance, float maxDistance) {
    if (!std::isfinite(distance)) return 0.0f;
    const float nearest = std::isfinite(minDistance) ? std::max(0.0f, minDistance) : 0.0f;
    if (distance <= nearest) return 1.0f;
    // With no room for a fade, the gain drops from full to silent at the near distance; this also
    // avoids dividing by zero.
    if (!std::isfinite(maxDistance) || maxDistance <= nearest) return 0.0f;
    return Clamp01((maxDistance - distance) / (maxDistance - nearest));
}

float AudioSystem::SpatialGain(const AudioSource& s) const {
    if (!s.spatial || !m_Listener) return 1.0f;
    const float distance = glm::length(s.GetNode().Position() - m_Listener->GetNode().Position());
    return DistanceGain(distance, s.minDistance, s.maxDistance);
}

// The voice must have a source. Source volume and one-shot scale are capped at 1 together, so a
// scale of 3 can lift a volume of 0.2 to 0.6 but never beyond full. Volume 0.8, scale 0.5 and bus
// 0.5 with the other factors at 1 give 0.2, which is 26 of the mixer's 128 steps.
int AudioSystem::VolumeFor(const Voice& v) const {
    const AudioSource& s = *v.source;
    if (s.mute) return 0;
    // A bus value outside the table uses the first bus's volume.
    const size_t bus = static_cast<size_t>(s.bus) < m_BusVolumes.size() ? static_cast<size_t>(s.bus) : 0;
    const float volume =
        std::min(1.0f, Clamp01(s.volume) * v.volumeScale) * m_BusVolumes[bus] * SpatialGain(s) * m_ListenerVolume;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

void AudioSystem::ApplyVolume(int channel, Voice& v) {
    const int volume = VolumeFor(v);
    // Called for every busy voice each frame, so unchanged volumes stop here.
    if (volume == v.mixerVolume) return;
    v.mixerVolume = volume;
    if (m_Device) Mix_Volume(channel, volume);
}

void AudioSystem::SetListenerVolume(float volume) {
    m_ListenerVolume = Clamp01(volume);
    // Applied at once to busy voices, paused ones included, rather than at the end of the frame.
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].source) ApplyVolume(static_cast<int>(i), m_Voices[i]);
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
    const auto index = static_cast<size_t>(bus);
    if (index >= m_BusVolumes.size()) return;
    m_BusVolumes[index] = Clamp01(volume);
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].source) ApplyVolume(static_cast<int>(i), m_Voices[i]);
}

void AudioSystem::SetListener(AudioListener* listener) {
    if (m_Listener == listener) return;
    // The old listener must lose its link first, or its later disabling would clear the new one.
    if (m_Listener) m_Listener->m_System = nullptr;
    m_Listener = listener;
    if (m_Listener) m_Listener->m_System = this;
}

// ---------------------------------------------------------------- frame

void AudioSystem::BeginFrame(World& world) {
    // Unscaled time, so slowing or stopping game time does not hold back the voices' positions.
    const double dt = world.GetClock().UnscaledDeltaTime();
    for (size_t i = 0; i < m_Voices.size(); ++i) {
        Voice& v = m_Voices[i];
        if (!v.source || v.paused) continue;
        // Position counts in seconds of the clip at normal pitch: at rate 2, a 0.1 s frame
        // advances it by 0.2.
        v.time += dt * v.rate;
        const double length = v.clip->Length();
        if (v.time < length) continue;
        // The overshoot carries into the next cycle: 2.1 in a 2 s loop becomes 0.1. A loop of zero
        // length is stopped, as fmod by zero gives no number.
        if (v.loop && length > 0.0)
            v.time = std::fmod(v.time, length);
        else
            StopVoice(static_cast<int>(i));
    }
}

// Picks up changes made during the frame to volume, mute, bus and the distance to the listener.
void AudioSystem::EndFrame(World&) {
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].source) ApplyVolume(static_cast<int>(i), m_Voices[i]);
}

} // namespace engine
