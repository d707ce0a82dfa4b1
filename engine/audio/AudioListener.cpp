/*
 * Claims the system's single listener slot on enable and gives it up on disable or destruction; a
 * displaced listener has a null m_System and leaves its successor alone.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"

namespace engine {

AudioListener::~AudioListener() {
    if (m_System) m_System->SetListener(nullptr);
}

void AudioListener::OnEnable() {
    if (AudioSystem* system = GetWorld().Service<AudioSystem>()) system->SetListener(this);
}

void AudioListener::OnDisable() {
    if (m_System) m_System->SetListener(nullptr);
}

PURRVALE_REGISTER(AudioListener) {}

} // namespace engine
