// A sound player on a scene object: one clip with volume, pitch, loop and mute, plus one-shots over it.
#pragma once
#include "engine/audio/AudioBus.h"
#include "engine/core/Component.h"
#include <string>
#include <string_view>

namespace engine {

class AudioClip;
class AudioSystem;

/// Designer fields: "clip" (a name in content/sounds, without extension), "volume" (0..1, default 1),
/// "pitch" (playback speed and pitch, default 1, kept within 0.1..4; read when playing starts),
/// "loop", "playOnAwake" (default true: plays each time it is enabled), "mute" (plays on, unheard),
/// "bus" ("Effects", the default, or "Music": which of the player's two volumes it plays under),
/// "spatial" (false: heard the same everywhere; true: heard from its object's place, fading with the
/// distance to the world's AudioListener), "minDistance" (1 m: full volume this close) and
/// "maxDistance" (10 m: silent this far, the fade between them linear).
/// Volume, mute and distance changes are heard from the end of the frame.
///
/// Public operations for scene event lists: "Play", "Stop", "Pause", "UnPause", "PlayOneShot" (text:
/// the clip name).
///
/// It needs the world's AudioSystem; in a world without one it plays nothing. Deactivating, disabling
/// or destroying it stops its sounds, one-shots included.
class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    AudioBus bus = AudioBus::Effects;
    bool spatial = false;
    float minDistance = 1.0f;
    float maxDistance = 10.0f;

    ~AudioSource() override;

    /// Plays `clip` from its start (restarting it if it plays already). Does nothing when the clip is
    /// missing; warns when the source is disabled or its object inactive.
    void Play();
    /// Stops the clip and every one-shot of this source.
    void Stop();
    /// Holds the clip and the one-shots where they are; IsPlaying is false until UnPause.
    void Pause();
    void UnPause();
    /// Plays another clip once over whatever plays, at volume times `volumeScale`; it does not change
    /// the main clip, IsPlaying or Time. When every channel is busy it replaces the oldest one-shot.
    void PlayOneShot(std::string_view clipName, float volumeScale);
    void PlayOneShot(std::string_view clipName) { PlayOneShot(clipName, 1.0f); }
    /// As above with a clip already looked up (AudioSystem::GetClip), for sounds played often.
    void PlayOneShot(const AudioClip& clip, float volumeScale);
    /// Reads `clipName` now, so its first play does not read the disk in the middle of a frame. The
    /// source's own clip is read when it is enabled; components that play one-shots by name preload
    /// theirs when they start.
    void Preload(std::string_view clipName) const;

    /// True while the main clip plays (not paused, not ended).
    bool IsPlaying() const;
    bool IsPaused() const;
    /// Position in the main clip, seconds (within one cycle for a loop); 0 when stopped.
    float Time() const;
    /// The mixer channel of the main clip, -1 when stopped (for diagnostics and tests).
    int Channel() const { return m_Channel; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* FindSystem() const;
    bool CanPlay(const char* what);

    AudioSystem* m_System = nullptr;  // set while it holds a channel
    int m_Channel = -1;               // main clip's channel
    int m_VoiceCount = 0;             // channels it holds, one-shots included
    bool m_AwaitingSystem = false;    // its play-on-enable came before any AudioSystem
};

} // namespace engine
