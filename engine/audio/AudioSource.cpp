/*
 * Turns play, pause and stop requests into calls on the AudioSystem, which holds the voices and
 * keeps m_System and m_VoiceCount in step as they start and end. Position and paused state are
 * read from the voice, not stored here. m_System is null while no voice is held, so starting a
 * sound looks the service up in the world, while stopping and pausing need only the pointer.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

// Voices refer to their source by plain pointer, so none may outlive it.
AudioSource::~AudioSource() {
    if (m_System) m_System->StopVoices(*this);
}

AudioSystem* AudioSource::FindSystem() const { return m_System ? m_System : GetWorld().Service<AudioSystem>(); }

bool AudioSource::CanPlay(const char* what) {
    if (IsDestroyPending()) return false;
    if (!IsActiveAndEnabled()) {
        Log::Warning(std::string("AudioSource: cannot ") + what + " while the source is disabled or its object inactive",
                     this);
        return false;
    }
    return FindSystem() != nullptr;
}

void AudioSource::Play() {
    if (!CanPlay("play")) return;
    AudioSystem& system = *FindSystem();
    // Stopped before the clip is checked: playing with an empty or unloaded clip ends the old
    // sound. This may null m_System, hence the reference taken above.
    if (m_Channel >= 0) system.StopVoice(m_Channel);
    if (clip.empty()) return;
    const AudioClip& c = system.GetClip(clip);
    if (!c.IsLoaded()) return;
    m_Channel = system.StartVoice(*this, c, pitch, 1.0f, loop, false);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    if (!CanPlay("play a one-shot") || clipName.empty()) return;
    AudioSystem& system = *FindSystem();
    const AudioClip& c = system.GetClip(clipName);
    if (!c.IsLoaded()) return;
    // The channel number is dropped, so a one-shot is reached afterwards only through the
    // source-wide stop and pause.
    system.StartVoice(*this, c, pitch, volumeScale, false, true);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!CanPlay("play a one-shot") || !clip.IsLoaded()) return;
    FindSystem()->StartVoice(*this, clip, pitch, volumeScale, false, true);
}

void AudioSource::Preload(std::string_view clipName) const {
    if (clipName.empty()) return;
    if (AudioSystem* system = FindSystem()) system->GetClip(clipName);
}

void AudioSource::Stop() {
    if (m_System) m_System->StopVoices(*this);
}

void AudioSource::Pause() {
    if (m_System) m_System->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
    if (m_System) m_System->PauseVoices(*this, false);
}

// The channel test matters because one-shots alone keep m_System set while the main clip is
// stopped.
bool AudioSource::IsPlaying() const { return m_System && m_Channel >= 0 && !m_System->VoiceAt(m_Channel).paused; }

bool AudioSource::IsPaused() const { return m_System && m_Channel >= 0 && m_System->VoiceAt(m_Channel).paused; }

float AudioSource::Time() const {
    return m_System && m_Channel >= 0 ? static_cast<float>(m_System->VoiceAt(m_Channel).time) : 0.0f;
}

void AudioSource::OnEnable() {
    Preload(clip);
    if (!playOnAwake || clip.empty()) return;
    // Enabled before the world has audio: the system plays it when it arrives.
    m_AwaitingSystem = FindSystem() == nullptr;
    if (!m_AwaitingSystem) Play();
}

void AudioSource::OnDisable() {
    // Cancels a play still waiting for a system, which would otherwise stay pending after the
    // disable.
    m_AwaitingSystem = false;
    Stop();
}

PURRVALE_REGISTER(AudioSource) {
    type.Field("clip", &AudioSource::clip);
    type.Field("volume", &AudioSource::volume);
    type.Field("pitch", &AudioSource::pitch);
    type.Field("loop", &AudioSource::loop);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("mute", &AudioSource::mute);
    type.Field("bus", &AudioSource::bus);
    type.Field("spatial", &AudioSource::spatial);
    type.Field("minDistance", &AudioSource::minDistance);
    type.Field("maxDistance", &AudioSource::maxDistance);
    type.Operation("Play", &AudioSource::Play);
    type.Operation("Stop", &AudioSource::Stop);
    type.Operation("Pause", &AudioSource::Pause);
    type.Operation("UnPause", &AudioSource::UnPause);
    // The cast picks the overload taking only a name.
    type.Operation("PlayOneShot", static_cast<void (AudioSource::*)(std::string_view)>(&AudioSource::PlayOneShot));
}

} // namespace engine
